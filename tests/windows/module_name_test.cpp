// The program's name, which titles its window, from the exe's path as Windows gives it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/windows/module_name.h"

namespace {

// A path as Windows gives it, in UTF-16, and the program name expected from it.
struct Case {
    const char* what;
    const wchar_t* path;
    const char* name;  // UTF-8
};

// The name is what follows the last slash of either kind, less only its final extension; a leading
// dot starts no extension, a surrogate pair becomes one four-byte UTF-8 sequence, and when nothing
// is left the name falls back to disctrail.
const Case kCases[] = {
    {"the shipped exe", L"C:\\Users\\ana\\Downloads\\disctrail\\disctrail.exe", "disctrail"},
    {"renamed", L"C:\\Games\\Trail Demo.exe", "Trail Demo"},
    {"forward slashes, mixed", L"D:/demos\\old/pulse.EXE", "pulse"},
    {"a dot in a folder, none in the name", L"C:\\v1.2\\trail", "trail"},
    {"only the last extension goes", L"C:\\x\\disc.trail.exe", "disc.trail"},
    {"a leading dot is the name", L"C:\\x\\.exe", ".exe"},
    {"no folder", L"disctrail.exe", "disctrail"},
    {"long path prefix", L"\\\\?\\C:\\very\\long\\path\\disctrail.exe", "disctrail"},
    {"network share", L"\\\\server\\share\\disctrail.exe", "disctrail"},
    {"Latin letters beyond ASCII", L"C:\\Spiele\\Sch\u00f6ne Scheibe.exe", "Sch\xc3\xb6ne Scheibe"},
    {"Cyrillic", L"C:\\\u0434\u0438\u0441\u043a.exe", "\xd0\xb4\xd0\xb8\xd1\x81\xd0\xba"},
    {"CJK and a character beyond the BMP",
     L"C:\\\u30c7\u30a3\u30b9\u30af\xd83d\xdcbf.exe", "\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xb9\xe3\x82\xaf\xf0\x9f\x92\xbf"},
    {"nothing left: a folder alone", L"C:\\Games\\", "disctrail"},
    {"nothing left: empty", L"", "disctrail"},
};

TEST(ModuleName, IsTheFileNameLessFolderAndExtensionInUtf8) {
    for (const Case& c : kCases) {
        char name[kProgramNameSize];
        // Filled with x so that a missing terminator or bytes left over would show in the
        // comparison.
        std::memset(name, 'x', sizeof name);
        nameFromModulePath(c.path, name);
        EXPECT_STREQ(name, c.name) << c.what;
    }
}

// The longest file name Windows allows, 255 units each three bytes of UTF-8, comes out
// whole.
TEST(ModuleName, TheLongestNameFitsWhole) {
    std::wstring path = L"C:\\";
    std::string expected;
    // 251 euro signs and .exe make 255 units; the 753 bytes and the terminator must fit
    // kProgramNameSize.
    for (int i = 0; i < 251; ++i) {
        path += L'\u20ac';  // the euro sign, three bytes in UTF-8
        expected += "\xe2\x82\xac";
    }
    path += L".exe";
    char name[kProgramNameSize];
    nameFromModulePath(path.c_str(), name);
    EXPECT_EQ(std::string(name), expected);
}

} // namespace
