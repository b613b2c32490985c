/* Prints how many processes share this program's console (GetConsoleProcessList), so
   a test knows whether Wine gave a program started the same way a console of its own:
   a 64-bit Wine starts it through start.exe, which holds the console too. */
#include <stdio.h>
#include <windows.h>

int main(void) {
  DWORD processes[16];
  printf("%lu\n", GetConsoleProcessList(processes, 16));
  return 0;
}
