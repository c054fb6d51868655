/* A stand-in for a library an attacker leaves in the current folder under the
   TLS library's name: when it is loaded it leaves planted-ran.txt in the
   current folder, which is all the test needs to know. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
    HANDLE marker =
        CreateFileW(L"planted-ran.txt", GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (marker != INVALID_HANDLE_VALUE)
      CloseHandle(marker);
  }
  return TRUE;
}
