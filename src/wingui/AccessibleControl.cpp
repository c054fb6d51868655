/*
 * Gives controls their own accessible name, role and value, and tells screen readers about text
 * changes. AnnotateAccessible subclasses the control and stores the text with the subclass. When a
 * reader asks for the client object, AnnotatedProc wraps the system's standard object in an
 * AnnotatedAccessible, which answers from the text where it has something to say and forwards the
 * rest. The text is shared between the subclass and these wrappers, so a wrapper can outlive the
 * window. Live regions take a separate way, through a window property and events.
 */
#include "wingui/AccessibleControl.h"

#include <commctrl.h>
#include <initguid.h>
#include <oleacc.h>
#include <wrl/client.h>

#include <atomic>
#include <new>
#include <memory>
#include <utility>

namespace vanix {

namespace {

using Microsoft::WRL::ComPtr;

// The UI Automation property "LiveSetting" as an annotation of a window.
// {C12BCD8E-2A8E-4950-8AE7-3625111D58EB}
constexpr GUID kLiveSettingProperty = {
    0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr long kLivePolite = 1;
// EVENT_OBJECT_LIVEREGIONCHANGED, from Windows 8 on (older systems ignore it).
constexpr DWORD kLiveRegionChanged = 0x8019;
constexpr UINT_PTR kSubclassId = 0x5641; // one annotation a control

// Other child ids mean parts inside the control, which the annotation does not describe.
bool IsSelf(const VARIANT &child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// Gives null when memory runs out. An empty text still gives a valid BSTR of length zero, so
// callers can take null as failure. The receiver of the BSTR frees it.
BSTR NewText(const std::wstring &text) {
  return ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// The system's standard object for the control, with the name, role and
// value of the annotation for the control itself. Its methods are called on
// the control's thread (the window's own, or through COM's apartment).
class AnnotatedAccessible final : public IAccessible {
public:
  AnnotatedAccessible(ComPtr<IAccessible> standard, std::shared_ptr<const AccessibleText> text)
      : standard_(std::move(standard)), text_(std::move(text)) {}
  AnnotatedAccessible(const AnnotatedAccessible &) = delete;
  AnnotatedAccessible &operator=(const AnnotatedAccessible &) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override {
    if (!object)
      return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAccessible) {
      *object = static_cast<IAccessible *>(this);
      // The pointer handed out carries a reference of its own, which the caller must release.
      AddRef();
      return S_OK;
    }
    // The window and the children are the standard object's to tell.
    if (iid == IID_IOleWindow || iid == IID_IEnumVARIANT)
      return standard_->QueryInterface(iid, object);
    // Other interfaces are refused and not forwarded, even if the standard object has them.
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local, because the member no longer exists after the delete.
    const ULONG left = --references_;
    if (left == 0)
      delete this;
    return left;
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *count) override {
    return standard_->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo **info) override {
    return standard_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR *names, UINT count, LCID locale,
                                          DISPID *ids) override {
    return standard_->GetIDsOfNames(iid, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS *params,
                                   VARIANT *result, EXCEPINFO *exception, UINT *argument) override {
    return standard_->Invoke(id, iid, locale, flags, params, result, exception, argument);
  }

  // IAccessible: what the annotation says of the control itself.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR *name) override {
    // Children and an empty name go to the standard object, which then also checks the out
    // pointer. The check below covers only the answer given here.
    if (!IsSelf(child) || text_->name.empty())
      return standard_->get_accName(child, name);
    if (!name)
      return E_POINTER;
    *name = NewText(text_->name);
    return *name ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR *value) override {
    if (!IsSelf(child) || !text_->value)
      return standard_->get_accValue(child, value);
    if (!value)
      return E_POINTER;
    // The callback runs anew for each request, inside the reader's call, so it should be quick and
    // must cope with being called at any time the control's thread handles messages.
    try {
      *value = NewText(text_->value());
    } catch (...) {
      *value = nullptr; // no exception leaves a COM method
    }
    // A callback that threw and a failed allocation both end here as null, and the reader gets the
    // same error code for them.
    return *value ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT *role) override {
    if (!IsSelf(child) || text_->role == 0)
      return standard_->get_accRole(child, role);
    if (!role)
      return E_POINTER;
    // A role is returned as a number in a VT_I4 variant, which owns nothing that would need
    // freeing.
    role->vt = VT_I4;
    role->lVal = text_->role;
    return S_OK;
  }

  // IAccessible: the rest is the standard object's.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch **parent) override {
    return standard_->get_accParent(parent);
  }
  // Count, children, navigation and hit tests come from the same object, so the child ids a reader
  // gets from one call fit the others.
  HRESULT STDMETHODCALLTYPE get_accChildCount(long *count) override {
    return standard_->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch **object) override {
    return standard_->get_accChild(child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR *text) override {
    return standard_->get_accDescription(child, text);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT *state) override {
    return standard_->get_accState(child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR *text) override {
    return standard_->get_accHelp(child, text);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR *file, VARIANT child, long *topic) override {
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR *text) override {
    return standard_->get_accKeyboardShortcut(child, text);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT *child) override { return standard_->get_accFocus(child); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT *children) override {
    return standard_->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR *text) override {
    return standard_->get_accDefaultAction(child, text);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    return standard_->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(long *left, long *top, long *width, long *height,
                                        VARIANT child) override {
    return standard_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT *end) override {
    return standard_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT *child) override {
    return standard_->accHitTest(x, y, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return standard_->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return standard_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return standard_->put_accValue(child, value);
  }

private:
  // Private, so that the object can only end through Release; it cannot be put on the stack or
  // deleted from outside.
  ~AnnotatedAccessible() = default;

  ComPtr<IAccessible> standard_;
  // Shared, not borrowed: a reader may keep this object after the window is gone and the subclass
  // has deleted its own pointer.
  std::shared_ptr<const AccessibleText> text_;
  // Starts at 1 for the creator, who must take that reference over without adding another.
  std::atomic<ULONG> references_{1};
};

LRESULT CALLBACK AnnotatedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                               DWORD_PTR data) {
  auto *text = reinterpret_cast<std::shared_ptr<const AccessibleText> *>(data);
  // The last message a window gets, so the text is freed here. The message still goes on to
  // DefSubclassProc below, which does not use the text.
  if (message == WM_NCDESTROY) {
    ::RemoveWindowSubclass(window, AnnotatedProc, id);
    delete text;
  } else if (message == WM_GETOBJECT && static_cast<DWORD>(lParam) == static_cast<DWORD>(OBJID_CLIENT)) {
    // The object id is compared as 32 bits because OBJID_CLIENT is negative, and the upper half of
    // a 64-bit lParam may be sign-extended or zero.
    ComPtr<IAccessible> standard;
    if (SUCCEEDED(::CreateStdAccessibleObject(window, OBJID_CLIENT, IID_PPV_ARGS(&standard)))) {
      // The reference made here is handed over to the system's result.
      ComPtr<IAccessible> annotated;
      // Attach takes over the initial reference; a plain assignment would add a second one and the
      // object would never be freed. If the allocation fails, the request falls through to the
      // default handling, as it does when there is no standard object.
      annotated.Attach(new (std::nothrow) AnnotatedAccessible(std::move(standard), *text));
      if (annotated)
        return ::LresultFromObject(IID_IAccessible, wParam, annotated.Get());
    }
  }
  return ::DefSubclassProc(window, message, wParam, lParam);
}

} // namespace

// Must be called on the thread that owns the control, since a window cannot be subclassed from
// another thread. Whatever the value callback captures has to stay valid as long as a reader can
// hold the accessible object, which may be longer than the window lives.
bool AnnotateAccessible(HWND control, AccessibleText text) {
  // The subclass can carry only one pointer-sized value, so the shared_ptr itself is put on the
  // heap and its address passed along.
  auto owned = std::make_unique<std::shared_ptr<const AccessibleText>>(
      std::make_shared<const AccessibleText>(std::move(text)));
  if (!::SetWindowSubclass(control, AnnotatedProc, kSubclassId, reinterpret_cast<DWORD_PTR>(owned.get())))
    return false;
  // Ownership passes on only after success; on the failure path above, the unique_ptr frees the
  // text.
  owned.release(); // the subclass frees it with the window
  return true;
}

void MarkLiveRegion(HWND control) {
  // The system's annotation service (not on every system: without it the
  // text changes are still announced as name changes).
  ComPtr<IAccPropServices> services;
  // Needs COM to be initialised on the calling thread; otherwise the call fails and the control
  // stays unmarked, without an error to the caller.
  if (FAILED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                reinterpret_cast<void **>(services.GetAddressOf()))))
    return;
  VARIANT polite;
  ::VariantInit(&polite);
  polite.vt = VT_I4;
  polite.lVal = kLivePolite;
  // The result is not checked, because the control works the same without the mark.
  services->SetHwndProp(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, kLiveSettingProperty,
                        polite);
}

// Call it after the new text is set, since readers respond to the events by asking for the name.
// The first event serves readers that follow name changes, the second those that follow live
// regions.
void AnnounceTextChange(HWND control) {
  ::NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, control, OBJID_CLIENT, CHILDID_SELF);
  ::NotifyWinEvent(kLiveRegionChanged, control, OBJID_CLIENT, CHILDID_SELF);
}

} // namespace vanix
