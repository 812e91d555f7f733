// The exe as it ships: a program of the windows subsystem, so that no console opens with
// it; importing only DLLs that Windows itself provides, so that it runs alone; and
// carrying its icon, its version and the manifest that makes it aware of each monitor's
// DPI.
#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The exe under test, as the build gave its path; Wine maps the build machine's root to
// the current drive.
const char* const kExe = DISCTRAIL_EXE;

std::vector<char> readExe() {
    std::ifstream file(kExe, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

template <typename T>
T readAt(const std::vector<char>& bytes, std::size_t offset) {
    T value{};
    if (offset + sizeof value <= bytes.size()) {
        std::memcpy(&value, bytes.data() + offset, sizeof value);
    }
    return value;
}

struct PeImage {
    std::vector<char> bytes;
    IMAGE_NT_HEADERS64 headers;
    std::size_t sections;  // file offset of the section table

    // The file offset of a relative virtual address, through the section that holds it.
    std::size_t offsetOf(DWORD rva) const {
        for (int i = 0; i < headers.FileHeader.NumberOfSections; ++i) {
            const auto section = readAt<IMAGE_SECTION_HEADER>(bytes, sections + i * sizeof(IMAGE_SECTION_HEADER));
            if (rva >= section.VirtualAddress && rva < section.VirtualAddress + section.SizeOfRawData) {
                return rva - section.VirtualAddress + section.PointerToRawData;
            }
        }
        return bytes.size();
    }
    std::string textAt(DWORD rva) const {
        const std::size_t at = offsetOf(rva);
        return at < bytes.size() ? std::string(bytes.data() + at, strnlen(bytes.data() + at, bytes.size() - at)) : "";
    }
};

PeImage readImage() {
    PeImage image{readExe(), {}, 0};
    const auto dos = readAt<IMAGE_DOS_HEADER>(image.bytes, 0);
    image.headers = readAt<IMAGE_NT_HEADERS64>(image.bytes, static_cast<std::size_t>(dos.e_lfanew));
    image.sections = static_cast<std::size_t>(dos.e_lfanew) + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
                     image.headers.FileHeader.SizeOfOptionalHeader;
    return image;
}

TEST(Exe, IsAGuiProgramForX86_64) {
    const PeImage image = readImage();
    ASSERT_EQ(image.headers.Signature, IMAGE_NT_SIGNATURE) << kExe << " is no PE image";
    EXPECT_EQ(image.headers.FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
    EXPECT_EQ(image.headers.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

// Every DLL the exe imports is one of Windows' own: it is in the system folder (Wine
// keeps its own builds of Windows' DLLs there, and none of MinGW's or SDL's).
TEST(Exe, ImportsOnlyWindowsOwnDlls) {
    const PeImage image = readImage();
    ASSERT_EQ(image.headers.Signature, IMAGE_NT_SIGNATURE) << kExe << " is no PE image";
    const IMAGE_DATA_DIRECTORY imports = image.headers.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    ASSERT_NE(imports.VirtualAddress, 0u);
    char system[MAX_PATH];
    ASSERT_NE(GetSystemDirectoryA(system, MAX_PATH), 0u);
    int count = 0;
    for (std::size_t at = image.offsetOf(imports.VirtualAddress);; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        const auto descriptor = readAt<IMAGE_IMPORT_DESCRIPTOR>(image.bytes, at);
        if (descriptor.Name == 0) {
            break;
        }
        const std::string dll = image.textAt(descriptor.Name);
        ++count;
        const std::string path = std::string(system) + "\\" + dll;
        EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << dll << " is not one of Windows' own";
    }
    EXPECT_GT(count, 0);
}

std::string resourceText(HMODULE module, LPCWSTR type) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), type);
    if (found == nullptr) {
        return "";
    }
    HGLOBAL loaded = LoadResource(module, found);
    return std::string(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
}

TEST(Exe, CarriesItsIconAndAManifestForEachMonitorsDpi) {
    HMODULE exe = LoadLibraryExA(kExe, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(exe, nullptr) << kExe << ": error " << GetLastError();
    const std::string manifest = resourceText(exe, MAKEINTRESOURCEW(24));  // RT_MANIFEST
    EXPECT_NE(manifest.find(">PerMonitorV2</dpiAwareness>"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find(">true/pm</dpiAware>"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"), std::string::npos) << "Windows 10 and 11 not declared";
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos)
        << "no themed common controls: " << manifest;
    // The icon group: its images' sizes, 0 standing for 256.
    const std::string group = resourceText(exe, MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    ASSERT_GE(group.size(), 6u);
    const int images = static_cast<unsigned char>(group[4]);
    ASSERT_EQ(group.size(), 6u + 14u * images);
    std::string sizes;
    for (int i = 0; i < images; ++i) {
        sizes += std::to_string(static_cast<unsigned char>(group[6 + 14 * i])) + " ";
    }
    EXPECT_EQ(sizes, "16 24 32 48 64 128 0 ");
    FreeLibrary(exe);
}

TEST(Exe, CarriesItsVersion) {
    DWORD unused = 0;
    const DWORD size = GetFileVersionInfoSizeA(kExe, &unused);
    ASSERT_GT(size, 0u) << "no version information";
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(kExe, 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(DISCTRAIL_VERSION_MINOR, DISCTRAIL_VERSION_MAJOR));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, DISCTRAIL_VERSION_PATCH));
    // The program's name where Task Manager and the taskbar show the description.
    for (const auto& [name, expected] : {std::pair{"ProductName", "disctrail"}, std::pair{"FileDescription", "disctrail"},
                                         std::pair{"ProductVersion", DISCTRAIL_VERSION}}) {
        char* text = nullptr;
        const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
        ASSERT_TRUE(VerQueryValueA(info.data(), key.c_str(), reinterpret_cast<void**>(&text), &length)) << name;
        EXPECT_STREQ(text, expected) << name;
    }
}

} // namespace
