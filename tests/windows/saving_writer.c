/* A BBS node's program saving DAILYLMT.DAT in place again and again, as DOS programs
   do, while copies of Panelwright start beside it and clean the file:
     saving_writer held|reopened FILE SAVES  saves 1 to SAVES, each checked; prints the
                                             figures
     saving_writer check FILE N              prints what FILE holds of save N (save,
                                             cleaned, half, lost); ends 0 only for a
                                             save or a cleaned save
   A save opens FILE for writing with truncation, writes half of it, waits 15 ms and
   writes the rest: `held` holds FILE open throughout, as a program writing its records
   one after another does; `reopened` closes it after the first half and opens it again
   to append the rest, as a program that writes a file's head and then its records does.
   The share mode is FILE_SHARE_READ | FILE_SHARE_WRITE: a DOS create or open in
   compatibility or deny-none mode, which is what a program that names no sharing gets,
   reaches NTVDM's CreateFile as that; DOS knows nothing of deletion, so no DOS program
   shares it, and a file so held cannot be renamed over or removed until it is closed.
   After a save and a short quiet time (every tenth save 1.5 s or more, long enough for
   a start-up's cleaning to run to its end) FILE is read back: it must hold that save or
   its cleaned form (each CR CR LF made CR LF), never half of it (a half file) and never
   anything else (the save lost). An open refused meanwhile is counted and tried again
   10 ms later, as a sysop answers Retry to the node's critical-error prompt.
   Exit status 0 when no save was lost or left half, 1 when one was, 125 when FILE
   could not be written at all. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

enum { kLevels = 40, kPauseMs = 15, kRetryMs = 10, kMaxBytes = 4096 };

/* Save `number`: every line ends in CR CR LF, which the cleaning makes CR LF. */
static size_t saveBytes(int number, char* out) {
  size_t size = 0;
  for (int level = 0; level < kLevels; ++level) {
    size += (size_t)sprintf(out + size, "%d,5,60,%d\r\r\n", 10 * (level + 1), number);
  }
  return size;
}

/* `in` with each CR CR made one CR. */
static size_t cleanedBytes(const char* in, size_t size, char* out) {
  size_t kept = 0;
  for (size_t i = 0; i < size; ++i) {
    if (in[i] == '\r' && i + 1 < size && in[i + 1] == '\r') continue;
    out[kept++] = in[i];
  }
  return kept;
}

static int same(const char* a, size_t aSize, const char* b, size_t bSize) {
  return aSize == bSize && memcmp(a, b, aSize) == 0;
}

/* FILE's bytes, read with full sharing as any reader on the BBS would; -1 when it
   cannot be read. */
static long readBack(const char* path, char* out, long* refused) {
  for (;;) {
    HANDLE file = CreateFileA(path, GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() != ERROR_SHARING_VIOLATION) return -1;
      ++*refused;
      Sleep(kRetryMs);
      continue;
    }
    DWORD got = 0;
    BOOL read = ReadFile(file, out, kMaxBytes, &got, NULL);
    CloseHandle(file);
    return read ? (long)got : -1;
  }
}

enum Kind { kSave, kCleaned, kHalf, kLost };
static const char* const kKindNames[] = {"save", "cleaned", "half", "lost"};

/* What `now` is of save `number`. */
static enum Kind classify(int number, const char* now, size_t size) {
  char data[kMaxBytes], cleaned[kMaxBytes];
  const size_t whole = saveBytes(number, data);
  const size_t middle = whole / 2;
  if (same(now, size, data, whole)) return kSave;
  if (same(now, size, cleaned, cleanedBytes(data, whole, cleaned))) return kCleaned;
  if (same(now, size, data, middle)) return kHalf;
  if (same(now, size, cleaned, cleanedBytes(data, middle, cleaned))) return kHalf;
  return kLost;
}

/* `path` opened for writing as a DOS program opens it, tried again while refused. */
static HANDLE openForSaving(const char* path, DWORD how, long* refused) {
  for (;;) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                              how, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE) return file;
    const DWORD code = GetLastError();
    if (code != ERROR_SHARING_VIOLATION && code != ERROR_ACCESS_DENIED) {
      fprintf(stderr, "saving_writer: cannot open %s (error %lu)\n", path, code);
      return INVALID_HANDLE_VALUE;
    }
    ++*refused;
    Sleep(kRetryMs);
  }
}

/* One save in place, in two writes 15 ms apart; the file closed between them when
   `reopened`. Returns 0, or -1 when it could not be written. */
static int saveInPlace(const char* path, int number, int reopened, long* refused) {
  char data[kMaxBytes];
  const size_t whole = saveBytes(number, data);
  const DWORD middle = (DWORD)(whole / 2);
  const DWORD rest = (DWORD)whole - middle;
  HANDLE file = openForSaving(path, CREATE_ALWAYS, refused);
  if (file == INVALID_HANDLE_VALUE) return -1;
  DWORD wrote = 0, wroteRest = 0;
  BOOL ok = WriteFile(file, data, middle, &wrote, NULL);
  if (reopened) {
    ok = CloseHandle(file) && ok;
    Sleep(kPauseMs);
    file = openForSaving(path, OPEN_EXISTING, refused);
    if (file == INVALID_HANDLE_VALUE) return -1;
    ok = SetFilePointer(file, 0, NULL, FILE_END) != INVALID_SET_FILE_POINTER && ok;
  } else {
    Sleep(kPauseMs);
  }
  ok = WriteFile(file, data + middle, rest, &wroteRest, NULL) && ok;
  ok = CloseHandle(file) && ok;
  if (!ok || wrote + wroteRest != whole) {
    fprintf(stderr, "saving_writer: save %d could not be written (error %lu)\n", number,
            GetLastError());
    return -1;
  }
  return 0;
}

static int check(const char* path, int number) {
  char now[kMaxBytes];
  long refused = 0;
  const long size = readBack(path, now, &refused);
  const enum Kind kind = size < 0 ? kLost : classify(number, now, (size_t)size);
  printf("%s\n", kKindNames[kind]);
  return kind == kSave || kind == kCleaned ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], "check") == 0) return check(argv[2], atoi(argv[3]));
  const int reopened = argc == 4 && strcmp(argv[1], "reopened") == 0;
  if (argc != 4 || (!reopened && strcmp(argv[1], "held") != 0) || atoi(argv[3]) < 1) {
    fputs("usage: saving_writer held|reopened FILE SAVES | saving_writer check FILE N\n",
          stderr);
    return 125;
  }
  const char* path = argv[2];
  const int saves = atoi(argv[3]);
  long counts[4] = {0, 0, 0, 0};
  long refused = 0;
  srand(36);
  for (int number = 1; number <= saves; ++number) {
    if (saveInPlace(path, number, reopened, &refused) != 0) return 125;
    /* Mostly the next save soon after, as a node saves one record after another; every
       tenth time long enough for a cleaning, its end now and then meeting the next save. */
    const DWORD quiet =
        number % 10 == 0 ? 1500 + (DWORD)(rand() % 1000) : 5 + (DWORD)(rand() % 46);
    Sleep(quiet);
    char now[kMaxBytes];
    const long size = readBack(path, now, &refused);
    const enum Kind kind = size < 0 ? kLost : classify(number, now, (size_t)size);
    ++counts[kind];
    if (kind == kHalf || kind == kLost) {
      printf("save %d: the file holds %ld bytes, not the save (%s)\n", number, size,
             kKindNames[kind]);
    }
  }
  printf("saves tried %d, lost %ld, half files %ld, cleaned in place %ld, opens refused %ld\n",
         saves, counts[kLost], counts[kHalf], counts[kCleaned], refused);
  fflush(stdout);
  return counts[kLost] + counts[kHalf] == 0 ? 0 : 1;
}
