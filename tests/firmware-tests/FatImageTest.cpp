/*
 * Checks that the FAT reader takes in volumes written by independent tools and refuses bytes that
 * hold none. MakeImage builds one shell command from mtools calls, runs it and returns the bytes
 * of the image, and ImportFatImage then fills a file tree that the test inspects. The first test
 * therefore needs mformat, mmd and mcopy on the host.
 */
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/firmware/FatImage.h"

namespace {

// Makes a FAT image with the system's own tools, and gives its bytes.
std::vector<u8> MakeImage(const std::string& format, const std::vector<std::pair<std::string, std::string>>& files)
{
    const std::string directory = testing::TempDir();
    const std::string image = directory + "fat-image.img";
    // Removes an image left by an earlier run, since mformat creates the file anew.
    std::remove(image.c_str());
    std::vector<std::string> contents;
    std::string command = "mformat -C -i '" + image + "' " + format + " -v HOSTED :: >/dev/null";
    for (const auto& [path, text] : files) {
        const std::string content = directory + "fat-content-" + std::to_string(contents.size());
        contents.push_back(content);
        std::ofstream(content, std::ios::binary) << text;
        // mcopy does not create folders, so each parent is made first: EFI, then EFI/BOOT. A
        // folder may exist already, and the "|| true" keeps that from breaking the chain.
        for (usize slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
            command += " && (mmd -i '" + image + "' '::/" + path.substr(0, slash) + "' 2>/dev/null || true)";
        command += " && mcopy -i '" + image + "' '" + content + "' '::/" + path + "'";
    }
    std::vector<u8> bytes;
    // The steps are joined with &&, so one failure leaves the bytes empty, which the test reports
    // as an image that could not be made.
    if (std::system(command.c_str()) == 0) {
        // Opens at the end so that the position gives the size, then goes back to the start to
        // read.
        std::ifstream in(image, std::ios::binary | std::ios::ate);
        bytes.resize(static_cast<usize>(in.tellg()));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::remove(image.c_str());
    for (const std::string& content : contents)
        std::remove(content.c_str());
    return bytes;
}

TEST(FatImage, ReadsWhatTheSystemsToolsWrote)
{
    struct Case {
        const char* kind;
        std::string format;
    };
    for (const Case& row : {Case{"FAT12", "-f 1440"}, Case{"FAT16", "-c 1 -h 16 -s 32 -t 9 -H 0"},
                            Case{"FAT32", "-F -c 1 -h 16 -s 63 -t 67 -H 0"}}) {
        // With one 512-byte sector to a cluster, as -c 1 asks, 5000 bytes take ten clusters, so
        // the reader has to follow a chain.
        const std::string big(5000, 'x');
        const auto image = MakeImage(
            row.format, {{"EFI/BOOT/BOOTX64.EFI", "MZ image"}, {"Long File Name.txt", "long"}, {"big.bin", big}});
        ASSERT_FALSE(image.empty()) << row.kind << ": the image could not be made";
        hosted::FileTree tree(u"", {0x7F, 0xFF, 0x04, 0x00}, true);
        ASSERT_TRUE(hosted::ImportFatImage(image, tree)) << row.kind;
        EXPECT_EQ(tree.label, u"HOSTED") << row.kind;
        const std::string boot = "MZ image";
        EXPECT_EQ(tree.Read(u"\\EFI\\BOOT\\BOOTX64.EFI"), std::vector<u8>(boot.begin(), boot.end())) << row.kind;
        EXPECT_TRUE(tree.Exists(u"\\Long File Name.txt")) << row.kind;
        EXPECT_EQ(tree.Read(u"\\big.bin")->size(), 5000u) << row.kind;
    }
}

TEST(FatImage, RefusesWhatIsNoVolume)
{
    hosted::FileTree tree(u"", {0x7F, 0xFF, 0x04, 0x00}, true);
    // Tries a block of zeros, which has no boot sector to describe a volume, and then no bytes at
    // all.
    std::vector<u8> image(4096, 0);
    EXPECT_FALSE(hosted::ImportFatImage(image, tree));
    EXPECT_FALSE(hosted::ImportFatImage({}, tree));
}

}  // namespace
