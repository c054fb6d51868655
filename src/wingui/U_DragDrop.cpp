#include "wingui/U_DragDrop.h"

#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <memory>
#include <optional>

#include "shell/CidaDecode.h"
#include "shell/EnteringPath.h"
#include "shell/U_UnicodeUtils.h"

namespace vanix {

namespace {

// A file-drop entry is fetched into a buffer this much longer than reported.
constexpr UINT kNameSlack = 50;
// The longest path the system's file functions take, in UTF-16 units.
constexpr std::size_t kLongestPath = 32768;

FORMATETC RequestFor(CLIPFORMAT format) {
  return FORMATETC{format, nullptr, DVASPECT_CONTENT, 0, TYMED_HGLOBAL};
}

// Asks for a format; true when a memory handle came back (the medium must
// then be released by the caller).
bool GetMemory(IDataObject *data, CLIPFORMAT format, STGMEDIUM &medium) {
  medium = STGMEDIUM{};
  if (data == nullptr)
    return false;
  FORMATETC request = RequestFor(format);
  data->GetData(&request, &medium);
  if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal != nullptr)
    return true;
  if (medium.tymed != TYMED_NULL)
    ::ReleaseStgMedium(&medium);
  return false;
}

// Owns an obtained medium.
class MediumOwner {
public:
  explicit MediumOwner(STGMEDIUM &medium) : medium_(medium) {}
  MediumOwner(const MediumOwner &) = delete;
  MediumOwner &operator=(const MediumOwner &) = delete;
  ~MediumOwner() { ::ReleaseStgMedium(&medium_); }

private:
  STGMEDIUM &medium_;
};

class GlobalLockOwner {
public:
  explicit GlobalLockOwner(HGLOBAL memory) : memory_(memory), data_(::GlobalLock(memory)) {}
  GlobalLockOwner(const GlobalLockOwner &) = delete;
  GlobalLockOwner &operator=(const GlobalLockOwner &) = delete;
  ~GlobalLockOwner() {
    if (data_)
      ::GlobalUnlock(memory_);
  }
  const std::uint8_t *Data() const { return static_cast<const std::uint8_t *>(data_); }

private:
  HGLOBAL memory_;
  void *data_;
};

// The file-system path of an absolute identifier list, of any length where the
// system has the call for it (not before Vista), else up to MAX_PATH; empty
// when it names no file-system object.
std::wstring PathOfIdList(PCIDLIST_ABSOLUTE list) {
  using GetPathExFn = BOOL(WINAPI *)(PCIDLIST_ABSOLUTE, PWSTR, DWORD, GPFIDL_FLAGS);
  static const auto getPathEx = reinterpret_cast<GetPathExFn>(reinterpret_cast<void *>(
      ::GetProcAddress(::GetModuleHandleW(L"shell32.dll"), "SHGetPathFromIDListEx")));
  if (getPathEx) {
    std::wstring path(kLongestPath, L'\0');
    if (!getPathEx(list, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT))
      return {};
    path.resize(std::wcslen(path.c_str()));
    return path;
  }
  wchar_t path[MAX_PATH + 1] = {};
  if (!::SHGetPathFromIDListW(list, path))
    return {};
  return path;
}

struct IdListFree {
  void operator()(ITEMIDLIST *list) const { ::ILFree(list); }
};

// The path of one dropped item: its list relative to the parent folder, joined
// to the parent's list and resolved whole by the shell. Not the item resolved
// on its own below the desktop with the desktop's path cut off by length: the
// desktop the shell resolves against and the one a fresh look-up names differ
// once the user's desktop has moved (the shell keeps the path it found first),
// and a cut of the wrong length names another file, or the parent folder.
std::wstring PathOfItem(const std::uint8_t *parent, const std::uint8_t *item) {
  const std::unique_ptr<ITEMIDLIST, IdListFree> full(
      ::ILCombine(reinterpret_cast<PCIDLIST_ABSOLUTE>(parent), reinterpret_cast<PCUIDLIST_RELATIVE>(item)));
  if (!full)
    return {};
  return PathOfIdList(full.get());
}

// Only absolute paths, normalised, become entries: a source's relative name
// would be resolved in this program's current folder, not the source's.
void AppendAbsolute(TWideStringList &names, const std::wstring &name) {
  if (std::optional<std::wstring> path = AbsolutePathOnly(name))
    names.push_back(std::move(*path));
}

} // namespace

HRESULT STDMETHODCALLTYPE TMyWideDropTarget::QueryInterface(REFIID iid, void **object) {
  if (object == nullptr)
    return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
    *object = static_cast<IDropTarget *>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE TMyWideDropTarget::AddRef() {
  return static_cast<ULONG>(::InterlockedIncrement(&references_));
}

ULONG STDMETHODCALLTYPE TMyWideDropTarget::Release() {
  const LONG count = ::InterlockedDecrement(&references_);
  if (count == 0)
    delete this;
  return static_cast<ULONG>(count);
}

HRESULT STDMETHODCALLTYPE TMyWideDropTarget::DragEnter(IDataObject *data, DWORD, POINTL, DWORD *) {
  STGMEDIUM medium;
  HasFileDrop = true;
  if (GetMemory(data, CF_HDROP, medium)) {
    ::ReleaseStgMedium(&medium);
    return S_OK;
  }
  HasFileDrop = false;
  if (GetMemory(data, ShellIdListFormat(), medium)) {
    ::ReleaseStgMedium(&medium);
    return S_OK;
  }
  return E_FAIL;
}

HRESULT STDMETHODCALLTYPE TMyWideDropTarget::DragOver(DWORD, POINTL point, DWORD *effect) {
  if (effect == nullptr)
    return E_INVALIDARG;
  if (*effect & DROPEFFECT_COPY) {
    try {
      if (OnDragOver)
        OnDragOver(*this, point.x, point.y);
    } catch (...) {
      // The drag loop is the platform's: nothing may escape into it.
    }
    *effect = DROPEFFECT_COPY;
  } else {
    *effect = DROPEFFECT_NONE;
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TMyWideDropTarget::DragLeave() { return S_OK; }

HRESULT STDMETHODCALLTYPE TMyWideDropTarget::Drop(IDataObject *data, DWORD, POINTL, DWORD *) {
  try {
    if (HasFileDrop)
      DropFiles(data);
    else
      DropItemList(data);
  } catch (...) {
    // A drop that cannot be completed adds what it had; it never fails the loop.
  }
  return S_OK;
}

void TMyWideDropTarget::DropFiles(IDataObject *data) {
  STGMEDIUM medium;
  if (!GetMemory(data, CF_HDROP, medium))
    return;
  UINT count = 0;
  TWideStringList names;
  {
    MediumOwner owner(medium);
    const auto drop = static_cast<HDROP>(medium.hGlobal);
    count = WideDragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT index = 0; index < count; ++index) {
      const UINT length = WideDragQueryFile(drop, index, nullptr, 0);
      if (length == 0)
        continue;
      std::wstring name(length + kNameSlack, L'\0');
      const UINT got = WideDragQueryFile(drop, index, name.data(), static_cast<UINT>(name.size()));
      name.resize(std::min<std::size_t>(got, name.size()));
      AppendAbsolute(names, name);
    }
  }
  if (count > 0 && OnDrop)
    OnDrop(*this, std::move(names));
}

void TMyWideDropTarget::DropItemList(IDataObject *data) {
  STGMEDIUM medium;
  if (!GetMemory(data, ShellIdListFormat(), medium))
    return;
  std::size_t count = 0;
  TWideStringList names;
  {
    MediumOwner owner(medium);
    GlobalLockOwner lock(medium.hGlobal);
    // The block comes from another process: a malformed one names nothing.
    const auto layout = lock.Data() ? DecodeCida(lock.Data(), ::GlobalSize(medium.hGlobal)) : std::nullopt;
    if (!layout)
      return;
    count = layout->itemOffsets.size();
    const std::uint8_t *parent = lock.Data() + layout->parentOffset;
    for (std::size_t offset : layout->itemOffsets) {
      const std::wstring path = PathOfItem(parent, lock.Data() + offset);
      if (!path.empty())
        AppendAbsolute(names, path);
    }
  }
  if (count > 0 && OnDrop)
    OnDrop(*this, std::move(names));
}

void InitializeOleOnce() {
  static const HRESULT result = ::OleInitialize(nullptr);
  (void)result;
}

DropTargetPtr MakeWideDropTarget() { return DropTargetPtr(new TMyWideDropTarget()); }

TMyWideDropTarget *RegisterWideDropTarget(HWND window, TMyWideDropTarget::DropEvent onDrop,
                                          TMyWideDropTarget::DragOverEvent onDragOver) {
  const DropTargetPtr target = MakeWideDropTarget();
  if (::RegisterDragDrop(window, target.Get()) != S_OK)
    return nullptr;
  target->OnDrop = std::move(onDrop);
  target->OnDragOver = std::move(onDragOver);
  // When `target` goes, the registration's reference keeps the target alive.
  return target.Get();
}

void RevokeWideDropTarget(HWND window) { ::RevokeDragDrop(window); }

CLIPFORMAT ShellIdListFormat() {
  static const auto format = static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(L"Shell IDList Array"));
  return format;
}

} // namespace vanix
