"""Renders the theme's drawings into the PNG files of the firmware volume, one for each GUID of the theme's header.

The theme's manifest says which drawing, look and size each image takes; the header names the GUIDs, in one
namespace for each layout. The program writes the images, a volume manifest that lists their files, and a header
that lists every image with its size, for the tests.
"""

import argparse
import hashlib
import io
import re
import subprocess
import sys
import tomllib
import xml.etree.ElementTree as ElementTree
from dataclasses import dataclass, replace
from pathlib import Path

from PIL import Image

from build_files import write_if_changed

SVG_NAMESPACE = "http://www.w3.org/2000/svg"
STATES = ("normal", "focused", "selected")
GUID = r'"([0-9A-Fa-f]{8}-(?:[0-9A-Fa-f]{4}-){3}[0-9A-Fa-f]{12})"_guid'
SINGLE = re.compile(rf"inline constexpr Guid (\w+) = {GUID};")
ARRAY = re.compile(r"inline constexpr std::array<Guid, (\d+)> (\w+) = \{(.*?)\};", re.DOTALL)
NAMESPACE = re.compile(r"namespace (\w+) \{(.*?)\}  // namespace \1", re.DOTALL)

ElementTree.register_namespace("", SVG_NAMESPACE)


class BadTheme(Exception):
    pass


@dataclass
class Picture:
    """One image file: the C++ name of its GUID, the GUID, and how it is drawn."""

    name: str
    guid: str
    width: int
    height: int
    drawing: str | None
    state: str
    glyph: str | None
    qr: bool
    file: str
    # Transparent pixels around the drawing: top, right, bottom, left.
    margin: tuple[int, int, int, int] = (0, 0, 0, 0)


def declared_guids(text):
    """The header's GUIDs by namespace ("" outside any): each name maps to a GUID or to a list of them."""

    def names(block):
        found = {name: guid for name, guid in SINGLE.findall(block)}
        for count, name, body in ARRAY.findall(block):
            guids = re.findall(GUID, body)
            if len(guids) != int(count):
                raise BadTheme(f"{name} holds {len(guids)} GUIDs, not {count}")
            found[name] = guids
        return found

    # A namespace may be opened more than once: each feature keeps its images in a block of its own.
    namespaces = {}
    for name, body in NAMESPACE.findall(text):
        namespaces.setdefault(name, {}).update(names(body))
    namespaces[""] = names(NAMESPACE.sub("", text))
    return namespaces


def size_of(value, where):
    if not (isinstance(value, list) and len(value) == 2 and all(isinstance(v, int) and v > 0 for v in value)):
        raise BadTheme(f"{where}: the size must be [width, height]")
    return value


def margin_of(value, size, where):
    if value is None:
        return (0, 0, 0, 0)
    if not (isinstance(value, list) and len(value) == 4 and all(isinstance(v, int) and v >= 0 for v in value)):
        raise BadTheme(f"{where}: the margin must be [top, right, bottom, left]")
    top, right, bottom, left = value
    if left + right >= size[0] or top + bottom >= size[1]:
        raise BadTheme(f"{where}: the margin leaves no room for the drawing")
    return tuple(value)


def read_manifest(path):
    """The manifest with the images of the manifests that it includes, which lie beside it."""
    manifest = tomllib.loads(path.read_text(encoding="utf-8"))
    for name in manifest.get("include", []):
        part = tomllib.loads((path.parent / name).read_text(encoding="utf-8"))
        for key, entry in part.get("image", {}).items():
            if key in manifest["image"]:
                raise BadTheme(f"{name}: the image {key} is in the manifest already")
            manifest["image"][key] = entry
    return manifest


def pictures(manifest, declared):
    """Every image to render, in the header's order; each GUID of the header has exactly one."""
    layouts = {key: table["namespace"] for key, table in manifest["layout"].items()}
    images = manifest["image"]
    result, used = [], set()
    for key, namespace in [("", ""), *layouts.items()]:
        if namespace not in declared:
            raise BadTheme(f"the header has no namespace {namespace}")
        for name, guids in declared[namespace].items():
            where = f"{namespace}::{name}" if namespace else name
            entry = images.get(name)
            if entry is None:
                raise BadTheme(f"{where} has no image in the theme's manifest")
            used.add(name)
            size = size_of(entry["size"] if not key else entry["size"].get(key), where)
            margin = entry.get("margin")
            margin = margin_of(margin.get(key) if key and isinstance(margin, dict) else margin, size, where)
            state = entry.get("state", "normal")
            if state not in STATES:
                raise BadTheme(f"{where}: unknown state {state!r}")
            glyphs = entry.get("glyph")
            many = isinstance(guids, list)
            if many and isinstance(glyphs, list) and len(glyphs) != len(guids):
                raise BadTheme(f"{where}: {len(glyphs)} glyphs for {len(guids)} GUIDs")
            for index, guid in enumerate(guids if many else [guids]):
                glyph = glyphs[index] if isinstance(glyphs, list) else glyphs
                label = f"{name}-{index}" if many else name
                result.append(
                    Picture(
                        name=f"{where}[{index}]" if many else where,
                        guid=guid.upper(),
                        width=size[0],
                        height=size[1],
                        drawing=entry.get("drawing"),
                        state=state,
                        glyph=glyph,
                        qr=entry.get("qr", False),
                        file=f"theme/{key or 'shared'}/{label}.png",
                        margin=margin,
                    )
                )
    if unused := set(images) - used:
        raise BadTheme(f"the header declares no GUID for {sorted(unused)}")
    return result


def drawing_for(picture, source):
    """The drawing's SVG text for this image: its size and look set on the root, the other glyphs taken out."""
    tree = ElementTree.parse(source)
    root = tree.getroot()
    root.set("width", str(picture.width))
    root.set("height", str(picture.height))
    root.set("class", picture.state)
    glyphs = set()
    for parent in root.iter():
        for child in list(parent):
            glyph = child.get("data-glyph")
            if glyph is None:
                continue
            glyphs.add(glyph)
            if glyph != picture.glyph:
                parent.remove(child)
    if picture.glyph is not None and picture.glyph not in glyphs:
        raise BadTheme(f"{picture.name}: {source.name} has no glyph {picture.glyph!r}")
    return ElementTree.tostring(root)


def png(image):
    out = io.BytesIO()
    image.save(out, format="PNG", optimize=True)
    return out.getvalue()


def render(picture, folder):
    """The image's PNG bytes: RGBA of 8 bits, which the driver's decoder reads with its alpha. A margin keeps the
    drawing that far inside the image."""
    top, right, bottom, left = picture.margin
    inner = (picture.width - left - right, picture.height - top - bottom)
    if picture.margin != (0, 0, 0, 0):
        drawn = render(replace(picture, width=inner[0], height=inner[1], margin=(0, 0, 0, 0)), folder)
        image = Image.new("RGBA", (picture.width, picture.height))
        image.paste(drawn, (left, top))
        return image
    svg = drawing_for(picture, folder / picture.drawing)
    command = ["rsvg-convert", "--format", "png", f"--width={picture.width}", f"--height={picture.height}"]
    try:
        rendered = subprocess.run(command, input=svg, capture_output=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError) as error:
        raise BadTheme(f"{picture.name}: rsvg-convert failed: {getattr(error, 'stderr', b'').decode() or error}")
    image = Image.open(io.BytesIO(rendered)).convert("RGBA")
    if image.size != (picture.width, picture.height):
        raise BadTheme(f"{picture.name}: rendered at {image.size}, not {picture.width} x {picture.height}")
    return image


def qr_code(picture, address):
    """The address as a QR code in 8-bit grey: the largest whole number of pixels a module that fits the size, with
    a quiet border of at least one module."""
    command = ["qrencode", "--type=PNG", "--size=1", "--margin=0", "--level=L", "--output=-", address]
    try:
        modules = Image.open(io.BytesIO(subprocess.run(command, capture_output=True, check=True).stdout))
        modules = modules.convert("RGBA").convert("L")
    except (OSError, subprocess.CalledProcessError) as error:
        raise BadTheme(f"{picture.name}: qrencode failed: {error}")
    scale = min(picture.width, picture.height) // (modules.width + 2)
    if scale < 2:
        raise BadTheme(f"{picture.name}: {address!r} needs {modules.width} modules, too many for the image")
    image = Image.new("L", (picture.width, picture.height), 255)
    code = modules.resize((modules.width * scale, modules.height * scale), Image.NEAREST)
    image.paste(code, ((picture.width - code.width) // 2, (picture.height - code.height) // 2))
    return image


def volume_files(rendered, encoded):
    """The volume's manifest of the images. Each file's digest makes the manifest change with the image, so that the
    volume is packed again in the same build."""
    lines = ["# Generated from the theme's manifest: the theme's images, one raw file each.\n"]
    for picture in rendered:
        label = re.sub(r"\W", "_", picture.name).strip("_")
        digest = hashlib.sha256(encoded[picture.file]).hexdigest()[:16]
        lines.append(f'[file.{label}]  # {digest}\nguid = "{picture.guid}"\ntype = "freeform"\n')
        lines.append(f'section = [{{ kind = "raw", built = "{picture.file}" }}]\n\n')
    return "".join(lines).encode()


def image_list(rendered):
    rows = "".join(
        f'    {{"{p.name}", "{p.guid}"_guid, {p.width}, {p.height}}},\n' for p in rendered
    )
    return (
        "// Generated from the theme's manifest: every image of the theme with the size it is drawn at.\n"
        "#pragma once\n\n#include \"uefi/Types.h\"\n\n"
        "struct ThemeImageEntry {\n    const char* name;\n    Guid guid;\n    u32 width;\n    u32 height;\n};\n\n"
        f"inline constexpr ThemeImageEntry ThemeImageList[] = {{\n{rows}}};\n"
    ).encode()


def contact_sheet(rendered, images, key):
    """Every image of one layout on a grey ground, largest first, to look at."""
    chosen = [(p, images[p.file]) for p in rendered if f"/{key}/" in p.file or "/shared/" in p.file]
    chosen.sort(key=lambda item: -item[1].width * item[1].height)
    width, x, y, row, places = 1920, 8, 8, 0, []
    for picture, image in chosen:
        if x + image.width + 8 > width:
            x, y, row = 8, y + row + 8, 0
        places.append((image, x, y))
        x, row = x + image.width + 8, max(row, image.height)
    sheet = Image.new("RGBA", (width, y + row + 8), (58, 62, 66, 255))
    for image, x, y in places:
        sheet.alpha_composite(image.convert("RGBA"), (x, y))
    return sheet


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--manifest", type=Path, required=True)
    parser.add_argument("--guids", type=Path, required=True, help="the header that names the theme's GUIDs")
    parser.add_argument("--qr-address", required=True, help="what the QR code says")
    parser.add_argument("--build-folder", type=Path, required=True, help="where the images go, below theme/")
    parser.add_argument("--volume-files", type=Path, required=True, help="the manifest of their volume files")
    parser.add_argument("--image-list", type=Path, required=True, help="the header that lists them")
    parser.add_argument("--contact-sheets", type=Path, help="a folder for a sheet of each layout's images")
    options = parser.parse_args()
    try:
        manifest = read_manifest(options.manifest)
        rendered = pictures(manifest, declared_guids(options.guids.read_text(encoding="utf-8")))
        images, encoded = {}, {}
        for picture in rendered:
            if picture.file not in images:
                if picture.qr:
                    images[picture.file] = qr_code(picture, options.qr_address)
                else:
                    images[picture.file] = render(picture, options.manifest.parent)
                encoded[picture.file] = png(images[picture.file])
            write_if_changed(options.build_folder / picture.file, encoded[picture.file])
    except (BadTheme, tomllib.TOMLDecodeError, ElementTree.ParseError, KeyError) as error:
        sys.exit(f"theme: {error}")
    write_if_changed(options.volume_files, volume_files(rendered, encoded))
    write_if_changed(options.image_list, image_list(rendered))
    if options.contact_sheets:
        for key in manifest["layout"]:
            write_if_changed(options.contact_sheets / f"theme-{key}.png", png(contact_sheet(rendered, images, key)))


if __name__ == "__main__":
    main()
