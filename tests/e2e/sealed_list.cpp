// Runs PROGRAM with the bytes of FILE on a memfd at descriptor 3, sealed as
// Tamberlo hands a finished list to tamberlo-clipboard; with "unsealed" it
// stays open for writing.
//   sealed_list FILE [unsealed] -- PROGRAM ARGS...
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int Fail(const char* why) {
  std::fprintf(stderr, "sealed_list: %s\n", why);
  return 125;
}

}  // namespace

int main(int argc, char** argv) {
  int separator = 1;
  while (separator < argc && std::strcmp(argv[separator], "--") != 0) ++separator;
  if (separator < 2 || separator > 3 || separator + 1 >= argc) {
    return Fail("usage: sealed_list FILE [unsealed] -- PROGRAM ARGS...");
  }
  const bool sealed = separator == 2;
  const int file = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (file < 0) return Fail("cannot open the file");
  const int fd = memfd_create("list", MFD_ALLOW_SEALING);
  if (fd < 0) return Fail("no memfd");
  std::vector<char> buffer(std::size_t{1} << 20);
  for (;;) {
    const ssize_t got = read(file, buffer.data(), buffer.size());
    if (got < 0) return Fail("cannot read the file");
    if (got == 0) break;
    for (ssize_t at = 0; at < got;) {
      const ssize_t n = write(fd, buffer.data() + at, static_cast<std::size_t>(got - at));
      if (n <= 0) return Fail("cannot write the memfd");
      at += n;
    }
  }
  close(file);
  if (sealed && fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE) != 0) {
    return Fail("cannot seal the memfd");
  }
  if (fd != 3 && (dup2(fd, 3) != 3 || close(fd) != 0)) return Fail("cannot move the memfd to 3");
  execvp(argv[separator + 1], argv + separator + 1);
  return Fail("cannot run the program");
}
