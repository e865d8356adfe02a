// Writes the fuzzers' seed files: the small files the tests make (a G4
// TIFF, noisy JPEGs, header-only giants, a scan cut short) into
// <dir>/tiff, <dir>/jpeg and <dir>/png.
#include "HostileFiles.h"

#include <filesystem>
#include <vector>

#include <png.h>

namespace {

// A small colour PNG and an interlaced grey one, written by libpng.
void WritePngs(const std::filesystem::path& dir)
{
    std::vector<uint8_t> px(12 * 9 * 3);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 37);
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = 12;
    img.height = 9;
    img.format = PNG_FORMAT_RGB;
    png_image_write_to_file(&img, (dir / "small-rgb.png").c_str(), 0, px.data(), 0, nullptr);
    img.format = PNG_FORMAT_GRAY;
    png_image_write_to_file(&img, (dir / "small-grey.png").c_str(), 0, px.data(), 0, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    namespace fs = std::filesystem;
    const fs::path dir = argv[1];
    const fs::path all = dir / "all";
    fs::create_directories(all);
    WriteHostileFiles(all.string());
    hostile_detail::Save((all / "small.jpg").string(), hostile_detail::NoisyJpeg(24, 16));
    hostile_detail::WriteG4Tiff((all / "small-g4.tif").string(), 40, 12);
    hostile_detail::Save((all / "small.png").string(), hostile_detail::HeaderOnlyPng(3, 2));
    WritePngs(all);
    for (const char* kind : {"tiff", "jpeg", "png"}) fs::create_directories(dir / kind);
    for (const auto& e : fs::directory_iterator(all)) {
        const std::string ext = e.path().extension().string();
        const char* kind = ext == ".tif" ? "tiff" : ext == ".jpg" ? "jpeg" : ext == ".png" ? "png" : nullptr;
        if (kind) fs::copy_file(e.path(), dir / kind / e.path().filename(), fs::copy_options::overwrite_existing);
    }
    fs::remove_all(all);
    return 0;
}
