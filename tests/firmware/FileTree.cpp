#include "tests/firmware/FileTree.h"

#include <algorithm>

namespace hosted {

namespace {

std::vector<std::u16string_view> Components(std::u16string_view path)
{
    std::vector<std::u16string_view> parts;
    while (!path.empty()) {
        const usize slash = path.find(u'\\');
        const auto part = path.substr(0, slash);
        if (!part.empty())
            parts.push_back(part);
        if (slash == path.npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

char16_t Upper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c;
}

}  // namespace

FileTree::FileTree(std::u16string volumeLabel, std::vector<u8> devicePath, bool removable)
    : label(std::move(volumeLabel)),
      root_(std::make_unique<Node>()),
      devicePath_(std::move(devicePath)),
      removable_(removable)
{
    root_->folder = true;
    root_->attributes = FileAttributes::Directory;
}

bool FileTree::SameName(std::u16string_view a, std::u16string_view b)
{
    return std::ranges::equal(a, b, [](char16_t x, char16_t y) { return Upper(x) == Upper(y); });
}

FileTree::Node* FileTree::Find(Node& from, std::u16string_view path)
{
    Node* node = path.starts_with(u'\\') ? root_.get() : &from;
    for (const auto part : Components(path)) {
        if (part == u".")
            continue;
        if (part == u"..") {
            if (!node->parent)
                return nullptr;
            node = node->parent;
            continue;
        }
        if (!node->folder)
            return nullptr;
        const auto found =
            std::ranges::find_if(node->children, [part](const auto& child) { return SameName(child->name, part); });
        if (found == node->children.end())
            return nullptr;
        node = found->get();
    }
    return node;
}

FileTree::Node& FileTree::Add(Node& folder, std::u16string_view name, bool isFolder)
{
    auto node = std::make_unique<Node>();
    node->name = name;
    node->folder = isFolder;
    node->attributes = isFolder ? FileAttributes::Directory : FileAttributes::Archive;
    node->parent = &folder;
    folder.children.push_back(std::move(node));
    return *folder.children.back();
}

void FileTree::Unlink(Node& node)
{
    Node* parent = node.parent;
    if (!parent)
        return;
    node.deleted = true;
    const auto found = std::ranges::find_if(parent->children, [&](const auto& child) { return child.get() == &node; });
    // Open handles may still point at it; it stays until the machine goes.
    unlinked_.push_back(std::move(*found));
    parent->children.erase(found);
}

void FileTree::MakeFolder(std::u16string_view path)
{
    Node* node = root_.get();
    for (const auto part : Components(path)) {
        Node* next = Find(*node, part);
        node = next ? next : &Add(*node, part, true);
    }
}

void FileTree::Write(std::u16string_view path, std::span<const u8> data)
{
    const usize slash = path.rfind(u'\\');
    const auto folder = slash == path.npos ? std::u16string_view() : path.substr(0, slash);
    const auto name = slash == path.npos ? path : path.substr(slash + 1);
    MakeFolder(folder);
    Node* parent = Find(*root_, std::u16string(u"\\") + std::u16string(folder));
    Node* file = Find(*parent, name);
    if (!file)
        file = &Add(*parent, name, false);
    file->data.assign(data.begin(), data.end());
}

std::optional<std::vector<u8>> FileTree::Read(std::u16string_view path) const
{
    const Node* node = const_cast<FileTree*>(this)->Find(*root_, path);
    if (!node || node->folder)
        return std::nullopt;
    return node->data;
}

bool FileTree::Exists(std::u16string_view path) const
{
    return const_cast<FileTree*>(this)->Find(*root_, path) != nullptr;
}

std::vector<std::u16string> FileTree::List(std::u16string_view path) const
{
    std::vector<std::u16string> names;
    if (const Node* node = const_cast<FileTree*>(this)->Find(*root_, path); node && node->folder) {
        for (const auto& child : node->children)
            names.push_back(child->name);
    }
    return names;
}

void FileTree::Remove(std::u16string_view path)
{
    if (Node* node = Find(*root_, path))
        Unlink(*node);
}

void FileTree::FailWrites(EFI_STATUS status, usize count, usize after)
{
    failStatus_ = status;
    failCount_ = count;
    failAfter_ = after;
}

EFI_STATUS FileTree::NextWrite()
{
    if (readOnly_)
        return EFI_WRITE_PROTECTED;
    if (failCount_ == 0)
        return EFI_SUCCESS;
    if (failAfter_ > 0) {
        --failAfter_;
        return EFI_SUCCESS;
    }
    --failCount_;
    return failStatus_;
}

u64 FileTree::UsedBytes() const
{
    u64 used = 0;
    const auto walk = [&used](const Node& node, const auto& self) -> void {
        used += node.data.size();
        for (const auto& child : node.children)
            self(*child, self);
    };
    walk(*root_, walk);
    return used;
}

}  // namespace hosted
