// The uninstall walk and the lookups built on it.
#include "identify/TallixLookups.h"

#include "util/OrmandText.h"
#include "identify/TallixText.h"
#include "identify/U_TallixFct.h"
#include "identify/U_Version.h"
#include "util/TextAndPath.h"

#include <functional>

namespace vanix {

namespace {

struct View {
  RegistryHive hive;
  bool wow6432; // the 32-bit entries on 64-bit Windows
};

std::string UninstallRoot(bool wow6432) {
  return std::string("SOFTWARE\\") + (wow6432 ? "Wow6432Node\\" : "") +
         "Microsoft\\Windows\\CurrentVersion\\Uninstall";
}

// One uninstall entry; values of another type than a plain string read as absent.
class Entry {
public:
  explicit Entry(RegistryKeyReader &key) : key_(key) {}
  bool HasString(const std::string &name) { return key_.IsStringValue(name); }
  std::string String(const std::string &name) {
    return key_.IsStringValue(name) ? key_.ReadString(name) : "";
  }
  // DisplayVersion is taken whatever it holds.
  std::string DisplayVersion() { return key_.ReadString("DisplayVersion"); }

private:
  // Borrowed from Walk, which keeps the key open only while the visitor runs, so an Entry must not
  // be kept longer.
  RegistryKeyReader &key_;
};

// Opens the entries one after another and hands them to the visitor in listing order. A root or an
// entry that cannot be opened is passed over without an error, so an absent branch simply yields
// no entries.
void Walk(TallixHost &host, View view, const std::function<void(Entry &)> &visit) {
  const std::string root = UninstallRoot(view.wow6432);
  const auto rootKey = host.OpenRegistryKey(view.hive, root);
  if (!rootKey)
    return;
  for (const std::string &name : rootKey->SubkeyNames()) {
    const auto key = host.OpenRegistryKey(view.hive, root + "\\" + name);
    if (!key)
      continue;
    Entry entry(*key);
    visit(entry);
  }
}

// Entries that have a string DisplayName.
void WalkNamed(TallixHost &host, View view, const std::function<void(Entry &, const std::string &)> &visit) {
  Walk(host, view, [&](Entry &entry) {
    if (entry.HasString("DisplayName"))
      visit(entry, entry.String("DisplayName"));
  });
}

// Compares as versions, not as text, so "10.0" is greater than "9.5". Equal versions give false,
// which lets the callers keep the first one found.
bool Greater(const std::string &a, const std::string &b) {
  return TTallixVersion(a).IsNewerThan(TTallixVersion(b));
}

// The plain view, then the 32-bit view on 64-bit Windows when it gives a greater version.
std::string BothViews(TallixHost &host, RegistryHive hive, const std::function<std::string(View)> &lookup) {
  std::string result = lookup({hive, false});
  if (host.IsWindows64()) {
    const std::string second = lookup({hive, true});
    // A tie keeps the plain view's text: 2.1 against 2.1 stays, 2.1 against 2.3 becomes 2.3.
    if (Greater(second, result))
      result = second;
  }
  return result;
}

bool FolderMatches(Entry &entry, const std::string &folder, bool uninstallStringToo) {
  const std::string wanted = WithTrailingBackslash(folder);
  // A string InstallLocation decides alone; the icon and uninstall paths are consulted only for
  // entries without one.
  if (entry.HasString("InstallLocation"))
    return SameText(WithTrailingBackslash(entry.String("InstallLocation")), wanted);
  // Registry value names ignore case, so this reads DisplayIcon. A missing value reads as empty
  // text here.
  if (SameText(WithTrailingBackslash(FolderUpToBackslashOrColon(entry.String("DisPlayIcon"))), wanted))
    return true;
  // FindInstalledVersion asks for this check; LastByFolder leaves the uninstaller's folder out.
  return uninstallStringToo &&
         SameText(WithTrailingBackslash(FolderUpToBackslashOrColon(entry.String("UninstallString"))), wanted);
}

// The greatest clean DisplayVersion of the entries that qualify.
std::string HighestVersion(TallixHost &host, View view,
                           const std::function<bool(Entry &, const std::string &)> &qualifies) {
  std::string best;
  WalkNamed(host, view, [&](Entry &entry, const std::string &displayName) {
    if (!qualifies(entry, displayName))
      return;
    // Cleaning comes before the comparison, so "v2.1" competes as 2.1 and is returned in that
    // form.
    const std::string version = CleanDisplayVersion(entry.DisplayVersion());
    if (Greater(version, best))
      best = version;
  });
  return best;
}

// The greatest trailing number of the DisplayNames that qualify.
std::string HighestTrailingNumber(TallixHost &host, View view,
                                  const std::function<bool(const std::string &)> &qualifies) {
  std::string best;
  WalkNamed(host, view, [&](Entry &, const std::string &displayName) {
    if (!qualifies(displayName))
      return;
    const std::string number = TrailingNumber(displayName);
    if (Greater(number, best))
      best = number;
  });
  return best;
}

// The value of the last entry found; the 32-bit view only when the plain one found nothing.
std::string LastByFolder(TallixHost &host, const std::string &folder, bool publisher) {
  const auto lookup = [&](View view) {
    std::string result;
    Walk(host, view, [&](Entry &entry) {
      const char *counted = publisher ? "Publisher" : "DisplayName";
      // The requested value itself must exist as a string, so an entry in the right folder but
      // without a Publisher cannot wipe out an earlier hit.
      if (!entry.HasString(counted) || !FolderMatches(entry, folder, false))
        return;
      result = entry.String(counted);
      // The group can give the name without its version: DisplayName "Foo 1.2" with group "Foo"
      // yields "Foo". A group that is not the beginning of the name is ignored.
      if (!publisher && entry.HasString("Inno Setup: Icon Group")) {
        const std::string group = entry.String("Inno Setup: Icon Group");
        if (!group.empty() && StartsText(result, group))
          result = group;
      }
    });
    return result;
  };
  // Machine-wide entries win: the user's hive is read only when both views of the machine hive
  // gave nothing.
  for (RegistryHive hive : {RegistryHive::LocalMachine, RegistryHive::CurrentUser}) {
    std::string result = lookup({hive, false});
    if (result.empty() && host.IsWindows64())
      result = lookup({hive, true});
    if (!result.empty())
      return result;
  }
  return {};
}

} // namespace

std::string CleanDisplayVersion(const std::string &displayVersion) {
  return TrimText(RemovePrefixText(displayVersion, "v"));
}

// Reads backwards, skips what follows the last digit or dot, and stops at the next character that
// is neither: "Foo 3.2.1 beta" gives "3.2.1", "Foo 7 build 12" gives "12". A name without digits
// or dots gives an empty text.
std::string TrailingNumber(const std::string &displayName) {
  std::string number;
  for (auto it = displayName.rbegin(); it != displayName.rend(); ++it) {
    const char c = *it;
    if ((c >= '0' && c <= '9') || c == '.')
      number.insert(number.begin(), c);
    else if (!number.empty())
      break;
  }
  return number;
}

// Without a folder, all entries whose DisplayName contains the name compete, so a short name also
// matches longer product names. With one, the entry must belong to that folder as well. The user's
// hive is asked only when the machine hive has no answer, even if it holds a greater version.
std::string FindInstalledVersion(TallixHost &host, const std::string &name, const std::string &folder) {
  const auto lookup = [&](View view) {
    return HighestVersion(host, view, [&](Entry &entry, const std::string &displayName) {
      return ContainsText(name, displayName) && (folder.empty() || FolderMatches(entry, folder, true));
    });
  };
  std::string result = BothViews(host, RegistryHive::LocalMachine, lookup);
  if (result.empty())
    result = BothViews(host, RegistryHive::CurrentUser, lookup);
  return result;
}

// Searches the machine hive alone; the two texts may stand anywhere in the DisplayName and in
// either order.
std::string FindInstalledVersionWithBoth(TallixHost &host, const std::string &a, const std::string &b) {
  return BothViews(host, RegistryHive::LocalMachine, [&](View view) {
    return HighestVersion(host, view, [&](Entry &, const std::string &displayName) {
      return ContainsText(a, displayName) && ContainsText(b, displayName);
    });
  });
}

// The second text shuts out a sibling product, such as the 64-bit edition when the other one is
// wanted.
std::string FindInstalledVersionWithout(TallixHost &host, const std::string &a, const std::string &b) {
  return BothViews(host, RegistryHive::LocalMachine, [&](View view) {
    return HighestVersion(host, view, [&](Entry &, const std::string &displayName) {
      return ContainsText(a, displayName) && !ContainsText(b, displayName);
    });
  });
}

std::string FindVersionInDisplayName(TallixHost &host, const std::string &name) {
  return BothViews(host, RegistryHive::LocalMachine, [&](View view) {
    return HighestTrailingNumber(
        host, view, [&](const std::string &displayName) { return ContainsText(name, displayName); });
  });
}

// The first word has to equal the given one in full, so "Foo" does not match "Foobar 2.0".
std::string FindVersionByFirstWord(TallixHost &host, const std::string &word) {
  return BothViews(host, RegistryHive::LocalMachine, [&](View view) {
    return HighestTrailingNumber(host, view, [&](const std::string &displayName) {
      return SameText(GetToken(displayName, 0, " -"), word);
    });
  });
}

std::string FindSecondWordByFirstWord(TallixHost &host, const std::string &word) {
  return BothViews(host, RegistryHive::LocalMachine, [&](View view) {
    // Within a view the last matching entry wins; BothViews then compares the two words as
    // versions.
    std::string result;
    WalkNamed(host, view, [&](Entry &, const std::string &displayName) {
      if (SameText(GetToken(displayName, 0, " -"), word))
        result = GetToken(displayName, 1, " -");
    });
    return result;
  });
}

std::string FindLastWordByPrefix(TallixHost &host, const std::string &prefix) {
  return BothViews(host, RegistryHive::LocalMachine, [&](View view) {
    std::string result;
    WalkNamed(host, view, [&](Entry &, const std::string &displayName) {
      if (StartsText(displayName, prefix))
        result = TrimText(LastToken(displayName, " -"));
    });
    return result;
  });
}

std::string FindInstalledNameByFolder(TallixHost &host, const std::string &folder) {
  return LastByFolder(host, folder, false);
}

std::string FindPublisherByFolder(TallixHost &host, const std::string &folder) {
  return LastByFolder(host, folder, true);
}

std::string HighestVersionSubfolder(TallixHost &host, const std::string &path) {
  std::string best;
  for (const std::string &subfolder : host.ListSubfolders(FolderUpToBackslash(path))) {
    const std::string candidate = FileNameWithoutExtension(subfolder);
    if (Greater(candidate, best))
      best = candidate;
  }
  return best;
}

} // namespace vanix
