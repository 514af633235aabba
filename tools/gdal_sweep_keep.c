// Preloaded into the test programs by tools/gdal_sweep.sh: keeps the data
// files the tests write, which their fixtures delete when a test ends, so
// that GDAL can read them afterwards. Just before unlink, unlinkat, remove or
// a rename over it takes a data file away (a known extension, or any file
// that starts with SQLite's header), the file is hard-linked (copied across
// file systems) into $GAVLIN_KEEP_DIR, beside a WAL that still holds some of
// its pages, and a line naming it, where it was and the test that wrote it
// goes to the folder's manifest. Files of one folder and process land in one
// folder, so that a shape-file set stays together; a name met again starts
// the next folder. SQLite's own journals are never kept. Without the
// variable the calls pass straight through.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static const char* const data_extensions[] = {
    ".gpkg", ".geodatabase", ".sqlite", ".sqlite3", ".db",  ".shp",     ".shx", ".dbf",
    ".prj",  ".cpg",         ".sbn",    ".sbx",     ".qix", ".geojson", NULL};

static int ends_with(const char* text, const char* end)
{
  size_t n = strlen(text);
  size_t m = strlen(end);
  return n >= m && strcasecmp(text + n - m, end) == 0;
}

static int is_journal(const char* name)
{
  return ends_with(name, "-wal") || ends_with(name, "-shm") || ends_with(name, "-journal");
}

static int has_data_extension(const char* name)
{
  for (int i = 0; data_extensions[i]; ++i) {
    if (ends_with(name, data_extensions[i]))
      return 1;
  }
  return 0;
}

static int starts_as_sqlite(int dirfd, const char* name)
{
  int fd = openat(dirfd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0)
    return 0;
  char head[16];
  ssize_t got = pread(fd, head, sizeof head, 0);
  close(fd);
  return got == (ssize_t)sizeof head && memcmp(head, "SQLite format 3", 16) == 0;
}

// The full path of name as seen from dirfd, for the manifest.
static void full_path(int dirfd, const char* name, char* out, size_t size)
{
  char folder[PATH_MAX] = ".";
  if (name[0] == '/') {
    snprintf(out, size, "%s", name);
    return;
  }
  if (dirfd == AT_FDCWD) {
    if (!getcwd(folder, sizeof folder))
      strcpy(folder, ".");
  } else {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
    ssize_t n = readlink(link, folder, sizeof folder - 1);
    folder[n > 0 ? n : 1] = '\0';
  }
  snprintf(out, size, "%s/%s", folder, name);
}

// The test a process runs: the --gtest_filter of its command line, or of
// its parent's (a helper program a test started).
static int test_of(pid_t pid, char* out, size_t size)
{
  char file[64];
  snprintf(file, sizeof file, "/proc/%d/cmdline", (int)pid);
  int fd = open(file, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return 0;
  char line[8192];
  ssize_t n = read(fd, line, sizeof line - 1);
  close(fd);
  if (n <= 0)
    return 0;
  line[n] = '\0';
  const char* program = strrchr(line, '/') ? strrchr(line, '/') + 1 : line;
  for (const char* arg = line; arg < line + n; arg += strlen(arg) + 1) {
    if (strncmp(arg, "--gtest_filter=", 15) == 0) {
      snprintf(out, size, "%s:%s", program, arg + 15);
      return 1;
    }
  }
  snprintf(out, size, "%s", program);
  return 0;
}

static int copy_file(int dirfd, const char* name, const char* target)
{
  int in = openat(dirfd, name, O_RDONLY | O_CLOEXEC);
  if (in < 0)
    return -1;
  int out = open(target, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) {
    close(in);
    return -1;
  }
  char block[65536];
  ssize_t n;
  int result = 0;
  while ((n = read(in, block, sizeof block)) > 0) {
    if (write(out, block, (size_t)n) != n) {
      result = -1;
      break;
    }
  }
  close(in);
  close(out);
  return n < 0 ? -1 : result;
}

static int keep_as(int dirfd, const char* name, const char* target)
{
  if (linkat(dirfd, name, AT_FDCWD, target, 0) == 0)
    return 0;
  return errno == EXDEV || errno == EPERM ? copy_file(dirfd, name, target) : -1;
}

static void keep(int dirfd, const char* name)
{
  const char* keep_dir = getenv("GAVLIN_KEEP_DIR");
  if (!keep_dir || !*keep_dir || !name || is_journal(name))
    return;
  struct stat st;
  if (fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
    return;
  if (!has_data_extension(name) && !starts_as_sqlite(dirfd, name))
    return;

  int saved = errno;
  char original[PATH_MAX * 2];
  full_path(dirfd, name, original, sizeof original);
  const char* base = strrchr(original, '/') ? strrchr(original, '/') + 1 : original;
  // The folder of the original names the keep folder, so that the files of
  // one set meet again.
  uint64_t hash = 1469598103934665603ull;
  for (const char* c = original; c < base; ++c)
    hash = (hash ^ (unsigned char)*c) * 1099511628211ull;

  char target[PATH_MAX * 2];
  char folder[PATH_MAX * 2];
  for (int generation = 0; generation < 10000; ++generation) {
    snprintf(folder, sizeof folder, "%s/%d-%016llx-%d", keep_dir, (int)getpid(),
             (unsigned long long)hash, generation);
    mkdir(folder, 0755);
    snprintf(target, sizeof target, "%s/%s", folder, base);
    if (keep_as(dirfd, name, target) == 0)
      break;
    if (errno != EEXIST) {
      errno = saved;
      return;
    }
  }

  // A WAL that was not checkpointed holds pages of the file: it goes beside.
  char wal_name[PATH_MAX * 2];
  char wal_target[PATH_MAX * 2 + 8];
  snprintf(wal_name, sizeof wal_name, "%s-wal", name);
  snprintf(wal_target, sizeof wal_target, "%s-wal", target);
  struct stat wal;
  if (fstatat(dirfd, wal_name, &wal, 0) == 0 && wal.st_size > 0)
    keep_as(dirfd, wal_name, wal_target);

  char test[4096];
  if (!test_of(getpid(), test, sizeof test)) {
    char parent[2048];
    if (test_of(getppid(), parent, sizeof parent)) {
      size_t used = strlen(test);
      snprintf(test + used, sizeof test - used, " <- %s", parent);
    }
  }
  char manifest[PATH_MAX];
  snprintf(manifest, sizeof manifest, "%s/manifest.tsv", keep_dir);
  int fd = open(manifest, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd >= 0) {
    char line[PATH_MAX * 4 + 8192];
    int n = snprintf(line, sizeof line, "%s\t%s\t%s\n", target, original, test);
    if (n > 0 && write(fd, line, (size_t)n) < 0) {
      // Nothing to do: a lost line only loses the name of the test.
    }
    close(fd);
  }
  errno = saved;
}

#define REAL(name, type) ((type)dlsym(RTLD_NEXT, name))

// Each call keeps its file first, then hands over to the real call with the
// caller's errno back in place: a call that succeeds leaves errno as it found
// it, one that fails sets it itself, as without the shim.
int unlink(const char* path)
{
  const int saved = errno;
  int (*real)(const char*) = REAL("unlink", int (*)(const char*));
  keep(AT_FDCWD, path);
  errno = saved;
  return real(path);
}

int unlinkat(int dirfd, const char* path, int flags)
{
  const int saved = errno;
  int (*real)(int, const char*, int) = REAL("unlinkat", int (*)(int, const char*, int));
  if (!(flags & AT_REMOVEDIR))
    keep(dirfd, path);
  errno = saved;
  return real(dirfd, path, flags);
}

int remove(const char* path)
{
  const int saved = errno;
  int (*real)(const char*) = REAL("remove", int (*)(const char*));
  keep(AT_FDCWD, path);
  errno = saved;
  return real(path);
}

int rename(const char* from, const char* to)
{
  const int saved = errno;
  int (*real)(const char*, const char*) = REAL("rename", int (*)(const char*, const char*));
  keep(AT_FDCWD, to);
  errno = saved;
  return real(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to)
{
  const int saved = errno;
  int (*real)(int, const char*, int, const char*) =
      REAL("renameat", int (*)(int, const char*, int, const char*));
  keep(to_dir, to);
  errno = saved;
  return real(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags)
{
  const int saved = errno;
  int (*real)(int, const char*, int, const char*, unsigned int) =
      REAL("renameat2", int (*)(int, const char*, int, const char*, unsigned int));
  keep(to_dir, to);
  errno = saved;
  return real(from_dir, from, to_dir, to, flags);
}
