// The plug-in's dynamic symbol table holds its two entry points and nothing
// else: no test hook, no helper that a host function of the same name could
// take over. Read from the ELF file itself (any class and byte order, so the
// cross builds check their own .so).
#include <elf.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Elf {
    std::vector<unsigned char> bytes;
    bool is64 = false;
    bool big = false;

    uint64_t get(size_t at, size_t n) const
    {
        if (at + n > bytes.size() || at + n < at)
            throw std::runtime_error("ELF field out of the file");
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i)
            v |= static_cast<uint64_t>(bytes[at + (big ? n - 1 - i : i)]) << (8 * i);
        return v;
    }
    // A field that is 4 bytes in ELF32 and 8 in ELF64.
    uint64_t word(size_t at) const { return get(at, is64 ? 8 : 4); }
};

// The names of the defined global and weak symbols of .dynsym.
std::set<std::string> DefinedDynamicSymbols(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    Elf e;
    e.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (e.bytes.size() < EI_NIDENT || memcmp(e.bytes.data(), ELFMAG, SELFMAG) != 0)
        throw std::runtime_error(path + ": not an ELF file");
    e.is64 = e.bytes[EI_CLASS] == ELFCLASS64;
    e.big = e.bytes[EI_DATA] == ELFDATA2MSB;

    const uint64_t shoff = e.word(e.is64 ? 0x28 : 0x20);
    const size_t shentsize = e.get(e.is64 ? 0x3A : 0x2E, 2);
    const size_t shnum = e.get(e.is64 ? 0x3C : 0x30, 2);
    auto section = [&](size_t i, size_t field64, size_t field32, bool wide) {
        const size_t at = shoff + i * shentsize + (e.is64 ? field64 : field32);
        return wide ? e.word(at) : e.get(at, 4);
    };
    std::set<std::string> names;
    for (size_t i = 0; i < shnum; ++i) {
        if (section(i, 0x04, 0x04, false) != SHT_DYNSYM)
            continue;
        const uint64_t off = section(i, 0x18, 0x10, true);
        const uint64_t size = section(i, 0x20, 0x14, true);
        const size_t link = section(i, 0x28, 0x18, false);
        const uint64_t entsize = section(i, 0x38, 0x24, true);
        const uint64_t strOff = section(link, 0x18, 0x10, true);
        for (uint64_t s = off; entsize && s + entsize <= off + size; s += entsize) {
            const uint64_t name = e.get(s, 4);
            const unsigned info = static_cast<unsigned>(e.get(s + (e.is64 ? 4 : 12), 1));
            const uint64_t shndx = e.get(s + (e.is64 ? 6 : 14), 2);
            const unsigned bind = info >> 4;
            if (shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK))
                continue;
            std::string text;
            for (uint64_t c = strOff + name; e.get(c, 1) != 0; ++c)
                text += static_cast<char>(e.get(c, 1));
            names.insert(text);
        }
    }
    return names;
}

TEST(Exports, PluginExportsItsTwoEntryPointsOnly)
{
    const std::set<std::string> names = DefinedDynamicSymbols(PLUGIN_PATH);
    EXPECT_EQ(names, (std::set<std::string>{"plugin_exec", "udovor_sim_setup"}));
}

// The reader itself sees exports: a program built with the stand-in toolkit
// exports that toolkit, so a reader that found nothing would fail here.
TEST(Exports, ReaderFindsTheToolkitThatBoxsimExports)
{
    const std::set<std::string> names = DefinedDynamicSymbols(BOXSIM_PATH);
    EXPECT_GT(names.size(), 10u);
    EXPECT_EQ(names.count("plugin_exec"), 0u);
}

}  // namespace
