// nrvsim-image MODEL VERSION FILE: writes a firmware image the simulated
// adapter accepts for MODEL, carrying VERSION (sim/FirmwareImage.h), for
// demos and the real-CIMOM stages.
#include <cstdio>
#include <string>

#include "sim/FirmwareImage.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: nrvsim-image MODEL VERSION FILE\n");
    return 2;
  }
  const auto image = nrvsim::firmware::encode(argv[1], argv[2], std::string(4096, '\xA5'));
  std::FILE* out = std::fopen(argv[3], "wb");
  if (out == nullptr || std::fwrite(image.data(), 1, image.size(), out) != image.size() || std::fclose(out) != 0) {
    std::perror(argv[3]);
    return 1;
  }
  return 0;
}
