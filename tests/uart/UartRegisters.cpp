// SPDX-License-Identifier: GPL-3.0-or-later
// frgcat-uart-registers BASE: what a 16550 at I/O port BASE is programmed to,
// read from the chip rather than from termios, for the checks in a QEMU guest:
//   lcr 0x17 divisor 24 mcr 0x0b
// Root only (ioperm). Read the divisor only while the line is quiet: with
// DLAB set the receive and transmit registers are the divisor's.
#include <sys/io.h>

#include <cstdio>
#include <cstdlib>

namespace {
constexpr unsigned kDivisorLow = 0;
constexpr unsigned kDivisorHigh = 1;
constexpr unsigned kLineControl = 3;
constexpr unsigned kModemControl = 4;
constexpr unsigned kDivisorLatch = 0x80;  // DLAB in the line control register
constexpr unsigned kPorts = 8;
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: frgcat-uart-registers BASE (for example 0x2f8)\n", stderr);
    return 2;
  }
  char* end = nullptr;
  const unsigned long base = std::strtoul(argv[1], &end, 0);
  if (end == argv[1] || *end != '\0' || base == 0 || base > 0xfff8) {
    std::fprintf(stderr, "frgcat-uart-registers: bad port %s\n", argv[1]);
    return 2;
  }
  if (ioperm(base, kPorts, 1) != 0) {
    std::perror("frgcat-uart-registers: ioperm");
    return 1;
  }
  const auto port = [base](unsigned offset) { return static_cast<unsigned short>(base + offset); };
  const unsigned lineControl = inb(port(kLineControl));
  const unsigned modemControl = inb(port(kModemControl));
  outb(static_cast<unsigned char>(lineControl | kDivisorLatch), port(kLineControl));
  const unsigned divisor = inb(port(kDivisorLow)) | (inb(port(kDivisorHigh)) << 8U);
  outb(static_cast<unsigned char>(lineControl), port(kLineControl));
  std::printf("lcr 0x%02x divisor %u mcr 0x%02x\n", lineControl, divisor, modemControl);
  return 0;
}
