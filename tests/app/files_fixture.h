// The window over a virtual mouse of the build's macro storage kind (layout A for the I2C
// build, layout C for the Flash build), with a temporary folder for the files the dialogs
// name.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/default_image.h"
#include "config/file_io.h"
#include "window_fixture.h"

namespace kelv::app::test {

inline bool FlashBuild() {
    return config::LoadDefaultImage().storage == config::StorageKind::Flash;
}

class FilesTest : public WindowTest {
  protected:
    FilesTest() : WindowTest(MouseOfTheBuild()) {
        dir = std::filesystem::temp_directory_path() /
              ("kelv_window_files_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~FilesTest() override { std::filesystem::remove_all(dir); }

    static device::VirtualMouseOptions MouseOfTheBuild() {
        device::VirtualMouseOptions options;
        options.layout = FlashBuild() ? device::Layout::C : device::Layout::A;
        return options;
    }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    std::vector<std::uint8_t> Read(const std::string& name) const {
        return config::ReadFile(dir / name, 1 << 20).bytes;
    }
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        ASSERT_TRUE(config::WriteFileAtomic(dir / name, bytes).ok);
    }
    void Click(const QString& name) { Window().LabelClick(Window().Control(name)); }

    // Memory commands as "07 C000 0400" with the data reports that followed each.
    std::vector<std::pair<std::string, int>> MemoryWrites() const {
        std::vector<std::pair<std::string, int>> writes;
        bool open = false;
        for (const auto& e : mouse.Log()) {
            if (e.get) continue;
            if (e.request[0] == 0x40) {
                open = e.request[1] == 0x07;
                if (!open) continue;
                char text[16];
                std::snprintf(text, sizeof text, "07 %02X%02X %02X%02X", e.request[2], e.request[3],
                              e.request[4], e.request[5]);
                writes.emplace_back(text, 0);
            } else if (open) {
                ++writes.back().second;
            }
        }
        return writes;
    }
    // Piece writes (command 0x05) into section 0 or 1.
    int Pieces(int section) const {
        int n = 0;
        for (const auto& e : mouse.Log())
            n += !e.get && e.request[0] == 0x40 && e.request[1] == 0x05 && e.request[2] == section;
        return n;
    }

    std::filesystem::path dir;
};

}  // namespace kelv::app::test
