/*
 * Sends small images through WritePng and ReadPng using real files in the build folder. Pixels
 * must come back unchanged, and gray ones spread over the colour channels. Failing calls must
 * return false, and the checks on the error text expect it to name the file.
 */
#include "engine/render/image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace ks {
namespace {

std::string TempPath(const char* name) { return std::string(KS_BINARY_DIR) + "/" + name; }

TEST(Png, RoundTripsRgbaAndGray) {
  Image rgba(5, 3, 4);
  // Fills 5 * 3 * 4 = 60 bytes. From i = 37 the product passes 255 and wraps, 259 becoming 3.
  for (std::size_t i = 0; i < rgba.pixels.size(); ++i) rgba.pixels[i] = std::uint8_t(i * 7);
  const std::string path = TempPath("png_roundtrip.png");
  std::string error;
  ASSERT_TRUE(WritePng(path, rgba, error)) << error;
  Image back;
  ASSERT_TRUE(ReadPng(path, back, error)) << error;
  EXPECT_EQ(back.width, 5);
  EXPECT_EQ(back.height, 3);
  EXPECT_EQ(back.pixels, rgba.pixels);

  Image gray(2, 2, 1);
  gray.pixels = {0, 85, 170, 255};
  ASSERT_TRUE(WritePng(path, gray, error)) << error;
  ASSERT_TRUE(ReadPng(path, back, error)) << error;
  EXPECT_EQ(back.At(1, 1)[0], 255);
  // Column 1 of row 0 was written as the single value 85; finding it in channel 1 shows that
  // reading expands gray.
  EXPECT_EQ(back.At(1, 0)[1], 85);
  std::remove(path.c_str());
}

TEST(Png, AFailedWriteLeavesNothingBehind) {
  const std::string dir = TempPath("png_missing_dir");
  std::filesystem::remove_all(dir);
  std::string error;
  EXPECT_FALSE(WritePng(dir + "/shot.png", Image(2, 2), error));
  EXPECT_NE(error.find("shot.png"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir + "/shot.png.part"));
  EXPECT_FALSE(WritePng(TempPath("empty.png"), Image(), error));
  Image wrong(2, 2);
  // One byte short of what 2 x 2 pixels need.
  wrong.pixels.pop_back();
  EXPECT_FALSE(WritePng(TempPath("wrong.png"), wrong, error));
  EXPECT_FALSE(std::filesystem::exists(TempPath("wrong.png")));
}

TEST(Png, RejectsFilesThatAreNotPng) {
  const std::string path = TempPath("not_a.png");
  std::ofstream(path) << "GIF89a nothing to see";
  Image img;
  std::string error;
  EXPECT_FALSE(ReadPng(path, img, error));
  EXPECT_NE(error.find(path), std::string::npos);
  EXPECT_TRUE(img.Empty());
  std::remove(path.c_str());
  EXPECT_FALSE(ReadPng(path, img, error));
}

}  // namespace
}  // namespace ks
