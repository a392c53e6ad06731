#pragma once

// A game folder for view dialog tests: every entry of an art folder linked
// into a folder of the test's own, and the program's dialog templates of
// the build's game folder under resources/dialogs. resources/ itself is a
// real folder, for a test's own resource pictures. The folder is named
// after the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace view_dialog_test
{

inline std::filesystem::path WithDialogTemplates(const std::filesystem::path& art, const std::string& name)
{
    namespace fs = std::filesystem;
    // One folder per test: tests run side by side in several processes.
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const fs::path root = fs::path(TORVALE_BINARY_DIR) / "test-view" / "dialogs" / (name + "-" + test);
    fs::remove_all(root);
    fs::create_directories(root / "resources");
    if (!art.empty())
        for (const auto& entry : fs::directory_iterator(art))
            if (entry.path().filename() != "resources")
                fs::create_symlink(entry.path(), root / entry.path().filename());
    fs::create_directory_symlink(fs::path(TORVALE_BINARY_DIR) / "game" / "resources" / "dialogs",
                                 root / "resources" / "dialogs");
    return root;
}

} // namespace view_dialog_test
