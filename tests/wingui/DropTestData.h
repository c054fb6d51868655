#pragma once

// Drag data of the tests' own: a data object with fixed bytes per format, and
// the bytes of the file-drop and item-list formats.
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "wingui/U_DragDrop.h"

namespace vanix::test {

using Bytes = std::vector<std::uint8_t>;

// A data object that offers fixed bytes per format, each GetData handing out
// a fresh copy that the receiver releases.
class TestDataObject : public IDataObject {
public:
  explicit TestDataObject(std::map<CLIPFORMAT, Bytes> formats) : formats_(std::move(formats)) {}
  virtual ~TestDataObject() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
      *object = static_cast<IDataObject *>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; } // lives on the test's stack

  HRESULT STDMETHODCALLTYPE GetData(FORMATETC *request, STGMEDIUM *medium) override {
    const auto found = formats_.find(request->cfFormat);
    if (found == formats_.end() || !(request->tymed & TYMED_HGLOBAL))
      return DV_E_FORMATETC;
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, found->second.size());
    std::memcpy(::GlobalLock(memory), found->second.data(), found->second.size());
    ::GlobalUnlock(memory);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = memory;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC *, STGMEDIUM *) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC *request) override {
    return formats_.count(request->cfFormat) ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC *, FORMATETC *out) override {
    out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC *, STGMEDIUM *, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC **out) override {
    if (direction != DATADIR_GET)
      return E_NOTIMPL;
    std::vector<FORMATETC> list;
    for (const auto &entry : formats_)
      list.push_back(FORMATETC{entry.first, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
    return ::SHCreateStdEnumFmtEtc(static_cast<UINT>(list.size()), list.data(), out);
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC *, DWORD, IAdviseSink *, DWORD *) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA **) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
  std::map<CLIPFORMAT, Bytes> formats_;
  ULONG references_ = 1;
};

// The file-drop format: a DROPFILES header, then the wide names, each ended
// by a zero, and one more zero.
inline Bytes FileDropBytes(const std::vector<std::wstring> &names) {
  DROPFILES header{};
  header.pFiles = sizeof header;
  header.fWide = TRUE;
  Bytes bytes(sizeof header);
  std::memcpy(bytes.data(), &header, sizeof header);
  auto put = [&bytes](wchar_t unit) {
    bytes.push_back(static_cast<std::uint8_t>(unit));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  };
  for (const std::wstring &name : names) {
    for (wchar_t unit : name)
      put(unit);
    put(0);
  }
  // The list ends with an empty name; an empty list still gets two nulls, as
  // the shell writes it, or the platform reads on past the block.
  put(0);
  if (names.empty())
    put(0);
  return bytes;
}

struct IdListDeleter {
  void operator()(ITEMIDLIST *list) const { ::CoTaskMemFree(list); }
};
using IdList = std::unique_ptr<ITEMIDLIST, IdListDeleter>;

inline IdList ParseName(const std::wstring &path) {
  PIDLIST_ABSOLUTE list = nullptr;
  if (FAILED(::SHParseDisplayName(path.c_str(), nullptr, &list, 0, nullptr)))
    return nullptr;
  return IdList(list);
}

// The item-list format for items of one folder: the folder's absolute list,
// then for each item its last identifier, relative to the folder.
inline Bytes ItemListBytes(const std::wstring &folder, const std::vector<std::wstring> &items) {
  const IdList parent = ParseName(folder);
  EXPECT_TRUE(parent) << "folder";
  std::vector<Bytes> lists;
  lists.emplace_back(reinterpret_cast<const std::uint8_t *>(parent.get()),
                     reinterpret_cast<const std::uint8_t *>(parent.get()) + ::ILGetSize(parent.get()));
  for (const std::wstring &item : items) {
    const IdList full = ParseName(item);
    EXPECT_TRUE(full) << "item";
    const ITEMIDLIST *last = ::ILFindLastID(full.get());
    const auto *begin = reinterpret_cast<const std::uint8_t *>(last);
    lists.emplace_back(begin, begin + ::ILGetSize(last));
  }
  Bytes bytes;
  auto putUint32 = [&bytes](std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<std::uint8_t>(value >> shift));
  };
  putUint32(static_cast<std::uint32_t>(items.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(4 * (items.size() + 2));
  for (const Bytes &list : lists) {
    putUint32(offset);
    offset += static_cast<std::uint32_t>(list.size());
  }
  for (const Bytes &list : lists)
    bytes.insert(bytes.end(), list.begin(), list.end());
  return bytes;
}

inline std::map<CLIPFORMAT, Bytes> Files(const std::vector<std::wstring> &names) {
  return {{CF_HDROP, FileDropBytes(names)}};
}
inline std::map<CLIPFORMAT, Bytes> Items(Bytes bytes) { return {{ShellIdListFormat(), std::move(bytes)}}; }

// A drag source that drops after a few turns of the drag loop; the allowed
// effects given to DoDragDrop decide the outcome.
class TestDropSource : public IDropSource {
public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropSource)) {
      *object = static_cast<IDropSource *>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD) override {
    if (escape)
      return DRAGDROP_S_CANCEL;
    return ++turns_ < 3 ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
  int turns_ = 0;
};

} // namespace vanix::test
