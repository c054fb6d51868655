/* Stands in for node.exe: answers "-pe process.release.lts" with the text it
   was built with, and misbehaves on request (hang, flood) for the runner's
   limits. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

int main(int argc, char **argv) {
  if (argc == 3 && strcmp(argv[1], "-pe") == 0 && strcmp(argv[2], "process.release.lts") == 0) {
    fputs(RELEASE_TEXT "\n", stdout);
    fflush(stdout);
    fputs("(stderr)\n", stderr);
    return 0;
  }
  if (argc == 2 && strcmp(argv[1], "hang") == 0) {
    fputs("started", stdout);
    fflush(stdout);
    Sleep(600000);
    return 0;
  }
  if (argc == 2 && strcmp(argv[1], "flood") == 0) {
    static char line[1024];
    memset(line, 'x', sizeof line - 1);
    for (int i = 0; i < 1024; ++i)
      fputs(line, stdout);
    return 0;
  }
  if (argc == 3 && strcmp(argv[1], "probe") == 0) {
    /* Is the handle value given an open handle in this process? */
    DWORD flags = 0;
    HANDLE handle = (HANDLE)(ULONG_PTR)_strtoui64(argv[2], NULL, 16);
    fputs(GetHandleInformation(handle, &flags) ? "open" : "closed", stdout);
    return 0;
  }
  if (argc == 2 && strcmp(argv[1], "a b\"c") == 0) {
    fputs("quoted", stdout);
    return 0;
  }
  fputs("unexpected arguments", stdout);
  return 2;
}
