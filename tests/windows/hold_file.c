/* Holds a file open without sharing, as a BBS node may, while another program runs:
     hold_file FILE MILLISECONDS PROGRAM [ARGUMENTS]
   opens FILE for reading with no sharing, starts PROGRAM (its standard handles are
   this one's) with ARGUMENTS, one text, as the rest of its command line, lets FILE go
   after MILLISECONDS and ends with PROGRAM's exit status.
   Exit status 125 when FILE could not be held or PROGRAM not started. */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    fputs("usage: hold_file FILE MILLISECONDS PROGRAM [ARGUMENTS]\n", stderr);
    return 125;
  }
  HANDLE held = CreateFileA(argv[1], GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
  if (held == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "hold_file: cannot hold %s (error %lu)\n", argv[1], GetLastError());
    return 125;
  }
  STARTUPINFOA start;
  PROCESS_INFORMATION child;
  ZeroMemory(&start, sizeof start);
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  char line[4096];
  snprintf(line, sizeof line, "\"%s\" %s", argv[3], argc == 5 ? argv[4] : "");
  if (!CreateProcessA(argv[3], line, NULL, NULL, TRUE, 0, NULL, NULL, &start, &child)) {
    fprintf(stderr, "hold_file: cannot start %s (error %lu)\n", argv[3], GetLastError());
    return 125;
  }
  Sleep((DWORD)atoi(argv[2]));
  CloseHandle(held);
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 125;
  GetExitCodeProcess(child.hProcess, &status);
  return (int)status;
}
