/* The reference for the whole-process figures: a C program that does nothing
 * but print the bytes of the file it is given (the first screen of the
 * calculator, or a whole batch transcript) to standard output in one write. */
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
  static char bytes[1 << 16];
  if (argc < 2) return 2;
  const int fd = open(argv[1], O_RDONLY);
  if (fd < 0) return 1;
  const ssize_t n = read(fd, bytes, sizeof bytes);
  if (n < 0) return 1;
  return write(1, bytes, (size_t)n) == n ? 0 : 1;
}
