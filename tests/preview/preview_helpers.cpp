// Shared pieces of the preview tests.
#include "preview_helpers.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

bytes esc(std::initializer_list<int> values)
{
    bytes b;
    for (int v : values)
        b.push_back(static_cast<char>(v));
    return b;
}

std::vector<dot_triple> triples(const printout& paper)
{
    std::vector<dot_triple> out;
    for (const dot& d : paper.dots)
        out.emplace_back(d.x, d.y, d.strikes);
    return out;
}

std::set<std::pair<int32_t, int32_t>> normalized_positions(const printout& paper)
{
    std::set<std::pair<int32_t, int32_t>> out;
    if (paper.dots.empty())
        return out;
    int32_t min_x = paper.dots.front().x;
    int32_t min_y = paper.dots.front().y;
    for (const dot& d : paper.dots) {
        min_x = std::min<int32_t>(min_x, d.x);
        min_y = std::min<int32_t>(min_y, d.y);
    }
    for (const dot& d : paper.dots)
        out.emplace(d.x - min_x, d.y - min_y);
    return out;
}

std::string temporary_folder(const std::string& name)
{
    namespace fs = std::filesystem;
    const char* base = std::getenv("TEST_TMPDIR");
    fs::path root = base != nullptr ? fs::path(base) : fs::temp_directory_path();
    fs::path folder = root / ("tessaro-preview-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    static std::vector<fs::path> made;
    static const bool cleanup_registered = [] {
        std::atexit([] {
            for (const fs::path& p : made) {
                std::error_code ignored;
                fs::remove_all(p, ignored);
            }
        });
        return true;
    }();
    (void)cleanup_registered;
    made.push_back(folder);
    return folder.string();
}

std::string find_program(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    dirs += ":/usr/sbin:/sbin";
    std::stringstream ss(dirs);
    std::string dir;
    while (std::getline(ss, dir, ':')) {
        if (dir.empty())
            continue;
        std::filesystem::path candidate = std::filesystem::path(dir) / name;
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return "";
}

int run_command(const std::string& command)
{
    int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::string image_mask_postscript(int columns, int rows, double cell_width, double cell_height,
                                  const std::function<bool(int, int)>& black)
{
    std::string ps = "%!PS\n<< /PageSize [612 792] >> setpagedevice\n180 " +
                     std::to_string(static_cast<int>(792 - 144 - rows * cell_height)) + " translate\n";
    ps += std::to_string(columns * cell_width) + " " + std::to_string(rows * cell_height) + " scale\n";
    ps += std::to_string(columns) + " " + std::to_string(rows) + " true [" + std::to_string(columns) + " 0 0 -" +
          std::to_string(rows) + " 0 " + std::to_string(rows) + "]\n{<";
    const char* hex = "0123456789ABCDEF";
    for (int row = 0; row < rows; row++) {
        for (int col = 0; col < columns; col += 4) {
            int nibble = 0;
            for (int b = 0; b < 4; b++)
                if (black(row, col + b))
                    nibble |= 8 >> b;
            ps += hex[nibble];
        }
        ps += "\n";
    }
    ps += ">} imagemask\nshowpage\n";
    return ps;
}

std::string first_differences(const std::set<std::pair<int32_t, int32_t>>& want,
                              const std::set<std::pair<int32_t, int32_t>>& got)
{
    std::string text;
    int shown = 0;
    for (const auto& p : want)
        if (!got.count(p) && shown++ < 8)
            text += " missing (" + std::to_string(p.first) + "," + std::to_string(p.second) + ")";
    shown = 0;
    for (const auto& p : got)
        if (!want.count(p) && shown++ < 8)
            text += " extra (" + std::to_string(p.first) + "," + std::to_string(p.second) + ")";
    return "want " + std::to_string(want.size()) + " dots, got " + std::to_string(got.size()) + ";" + text;
}
