#pragma once

// Non-copyable owners of kernel, search, module, registry and certificate
// handles, of menus, icons and accelerator tables, of a held mutex, of a
// mapped view of a file and of memory the system allocated for the caller.
#include <windows.h>
#include <objbase.h>
#include <wincrypt.h>

#include <utility>

namespace vanix {

// The handle kept is either Traits::Invalid() or one this object must close exactly once. Owners
// with different traits are different types even when both hold a HANDLE, so a search handle
// cannot be moved into a file handle's owner.
template <class Traits> class UniqueWinHandle {
public:
  using Handle = typename Traits::Handle;

  UniqueWinHandle() = default;
  explicit UniqueWinHandle(Handle handle) : handle_(handle) {}
  UniqueWinHandle(const UniqueWinHandle &) = delete;
  UniqueWinHandle &operator=(const UniqueWinHandle &) = delete;
  UniqueWinHandle(UniqueWinHandle &&other) noexcept : handle_(other.release()) {}
  // The source is emptied before the old handle is closed. A self-move therefore finds nothing to
  // close in reset and gets its own handle back.
  UniqueWinHandle &operator=(UniqueWinHandle &&other) noexcept {
    reset(other.release());
    return *this;
  }
  ~UniqueWinHandle() { reset(); }

  Handle get() const { return handle_; }
  // Compares with the traits' failure value alone: a null put into a FileHandle counts as valid.
  bool valid() const { return handle_ != Traits::Invalid(); }
  explicit operator bool() const { return valid(); }

  // Gives the handle up without closing it; the caller must close it from then on.
  Handle release() { return std::exchange(handle_, Traits::Invalid()); }
  // Closes the old handle first, so the new one must not be the handle already held.
  void reset(Handle handle = Traits::Invalid()) {
    if (valid())
      Traits::Close(handle_);
    handle_ = handle;
  }

private:
  Handle handle_ = Traits::Invalid();
};

// CreateFileW reports failure as INVALID_HANDLE_VALUE, not null, hence traits apart from
// KernelHandleTraits despite the same closing call.
struct FileHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle handle) { ::CloseHandle(handle); }
};

// Handles whose failure value is null (threads, events, mappings, processes).
struct KernelHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { ::CloseHandle(handle); }
};

// Fails with the same value as a file handle, but must be closed by FindClose.
struct FindHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle handle) { ::FindClose(handle); }
};

// FreeLibrary gives back one reference, so the handle must come from a call that took one, such as
// LoadLibrary and not GetModuleHandle.
struct ModuleHandleTraits {
  using Handle = HMODULE;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { ::FreeLibrary(handle); }
};

struct RegistryKeyTraits {
  using Handle = HKEY;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { ::RegCloseKey(handle); }
};

struct CertStoreTraits {
  using Handle = HCERTSTORE;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { ::CertCloseStore(handle, 0); }
};

struct CertContextTraits {
  using Handle = PCCERT_CONTEXT;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { ::CertFreeCertificateContext(handle); }
};

struct CertChainTraits {
  using Handle = PCCERT_CHAIN_CONTEXT;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { ::CertFreeCertificateChain(handle); }
};

// A mutex this thread holds: released by its owner, whose handle is owned
// elsewhere (ReleaseMutex works only on the thread that took it).
struct HeldMutexTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { ::ReleaseMutex(handle); }
};

// A menu that no window owns: a window's own menu is destroyed with it.
struct MenuTraits {
  using Handle = HMENU;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { ::DestroyMenu(handle); }
};

struct IconTraits {
  using Handle = HICON;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { ::DestroyIcon(handle); }
};

struct AcceleratorTableTraits {
  using Handle = HACCEL;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { ::DestroyAcceleratorTable(handle); }
};

// Memory the system gave out with LocalAlloc (security descriptors,
// FormatMessage buffers).
struct LocalMemoryTraits {
  using Handle = HLOCAL;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { ::LocalFree(handle); }
};

// Memory the shell or COM gave out with CoTaskMemAlloc (display names, item
// id lists, known folder paths).
struct CoTaskMemoryTraits {
  using Handle = void *;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { ::CoTaskMemFree(handle); }
};

// A view of a file mapping (MapViewOfFile).
struct MappedViewTraits {
  using Handle = void *;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { ::UnmapViewOfFile(handle); }
};

using FileHandle = UniqueWinHandle<FileHandleTraits>;
using KernelHandle = UniqueWinHandle<KernelHandleTraits>;
using FindHandle = UniqueWinHandle<FindHandleTraits>;
using ModuleHandle = UniqueWinHandle<ModuleHandleTraits>;
using RegistryKeyHandle = UniqueWinHandle<RegistryKeyTraits>;
using CertStoreHandle = UniqueWinHandle<CertStoreTraits>;
using CertContextHandle = UniqueWinHandle<CertContextTraits>;
using CertChainHandle = UniqueWinHandle<CertChainTraits>;
using HeldMutex = UniqueWinHandle<HeldMutexTraits>;
using MenuHandle = UniqueWinHandle<MenuTraits>;
using IconHandle = UniqueWinHandle<IconTraits>;
using AcceleratorTable = UniqueWinHandle<AcceleratorTableTraits>;
using LocalMemory = UniqueWinHandle<LocalMemoryTraits>;
using CoTaskMemory = UniqueWinHandle<CoTaskMemoryTraits>;
using MappedView = UniqueWinHandle<MappedViewTraits>;

} // namespace vanix
