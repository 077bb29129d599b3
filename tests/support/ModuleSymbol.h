#pragma once

// Finds a variable inside a loaded shared object through the object file's own
// symbol table (.symtab), which lists the module's hidden symbols too: a host-side
// test can read what the module does not export. Linux (ELF, 64-bit) only.

#include <elf.h>
#include <link.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Quorvix::Testing
{
// Address of the first symbol whose name starts with `name` (link-time
// optimisation may append a suffix) in the object loaded from `file`, or null
// when the object is not loaded or has no such symbol.
inline const void* loadedSymbolAddress (const std::filesystem::path& file, const std::string& name)
{
    struct Search
    {
        std::filesystem::path file;
        ElfW (Addr) base = 0;
        bool found = false;
    } search { file };

    dl_iterate_phdr (
        [] (dl_phdr_info* info, size_t, void* data)
        {
            auto& s = *static_cast<Search*> (data);
            std::error_code error;
            if (info->dlpi_name == nullptr || *info->dlpi_name == 0
                || ! std::filesystem::equivalent (info->dlpi_name, s.file, error))
                return 0;
            s.base = info->dlpi_addr;
            s.found = true;
            return 1;
        },
        &search);
    if (! search.found)
        return nullptr;

    std::ifstream stream (file, std::ios::binary);
    const std::vector<char> image ((std::istreambuf_iterator<char> (stream)), std::istreambuf_iterator<char>());
    if (image.size() < sizeof (Elf64_Ehdr))
        return nullptr;
    const auto* header = reinterpret_cast<const Elf64_Ehdr*> (image.data());
    if (std::memcmp (header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64
        || header->e_shoff + (size_t) header->e_shnum * sizeof (Elf64_Shdr) > image.size())
        return nullptr;

    const auto* sections = reinterpret_cast<const Elf64_Shdr*> (image.data() + header->e_shoff);
    for (int i = 0; i < header->e_shnum; ++i)
    {
        const auto& table = sections[i];
        if (table.sh_type != SHT_SYMTAB || table.sh_link >= header->e_shnum)
            continue;
        const auto& strings = sections[table.sh_link];
        if (table.sh_offset + table.sh_size > image.size() || strings.sh_offset + strings.sh_size > image.size())
            return nullptr;

        const auto* symbols = reinterpret_cast<const Elf64_Sym*> (image.data() + table.sh_offset);
        const auto count = table.sh_size / sizeof (Elf64_Sym);
        for (size_t k = 0; k < count; ++k)
        {
            const auto& symbol = symbols[k];
            if (ELF64_ST_TYPE (symbol.st_info) != STT_OBJECT || symbol.st_name >= strings.sh_size)
                continue;
            const auto* symbolName = image.data() + strings.sh_offset + symbol.st_name;
            if (std::strncmp (symbolName, name.c_str(), name.size()) == 0)
                return reinterpret_cast<const void*> (search.base + symbol.st_value);
        }
    }
    return nullptr;
}
} // namespace Quorvix::Testing
