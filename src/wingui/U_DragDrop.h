#pragma once

// An OLE drop target for one window: takes the file-drop format and, when a
// source offers only that, the shell's item-list format; hands each drop's
// items to the caller as full wide paths, in one call.
#include <windows.h>
#include <ole2.h>

#include <wrl/client.h>

#include <functional>
#include <string>
#include <vector>

namespace vanix {

using TWideStringList = std::vector<std::wstring>;

class TMyWideDropTarget : public IDropTarget {
public:
  // The dropped items, in order (only absolute paths are items).
  using DropEvent = std::function<void(TMyWideDropTarget &sender, TWideStringList names)>;
  using DragOverEvent = std::function<void(TMyWideDropTarget &sender, LONG x, LONG y)>;

  TMyWideDropTarget() = default;
  TMyWideDropTarget(const TMyWideDropTarget &) = delete;
  TMyWideDropTarget &operator=(const TMyWideDropTarget &) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDropTarget
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject *data, DWORD keyState, POINTL point,
                                      DWORD *effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL point, DWORD *effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject *data, DWORD keyState, POINTL point, DWORD *effect) override;

  // Called after a drop whose data named at least one item.
  DropEvent OnDrop;
  // Called from DragOver while the source allows copying.
  DragOverEvent OnDragOver;
  // Set by DragEnter: the data offers the file-drop format (else only the
  // item-list format); the Drop of the same drag reads that format.
  bool HasFileDrop = false;

private:
  virtual ~TMyWideDropTarget() = default;
  void DropFiles(IDataObject *data);
  void DropItemList(IDataObject *data);

  LONG references_ = 0;
};

// Initialises OLE for the calling (main) thread, once; it stays initialised.
void InitializeOleOnce();

// A reference to a target, released by its owner.
using DropTargetPtr = Microsoft::WRL::ComPtr<TMyWideDropTarget>;
// A new target, held by the answered reference.
DropTargetPtr MakeWideDropTarget();

// Creates a target for the window and registers it; the registration holds
// the only reference. Null when the registration failed. Either event may be
// empty.
TMyWideDropTarget *RegisterWideDropTarget(HWND window, TMyWideDropTarget::DropEvent onDrop,
                                          TMyWideDropTarget::DragOverEvent onDragOver);
// Ends the registration (before the window is destroyed), releasing the target.
void RevokeWideDropTarget(HWND window);

// The clipboard format registered as "Shell IDList Array".
CLIPFORMAT ShellIdListFormat();

} // namespace vanix
