// The loader: modules are shared objects, and a module handle is the base
// address at which one is mapped, as on Windows. LoadLibraryW counts
// references per module and runs the module's DllMain (found by name) after
// its static constructors; the last FreeLibrary runs DllMain before they are
// destroyed, and really unloads it. GetModuleFileNameW answers the absolute
// Linux path of the file as it was loaded, which LoadLibraryW takes back as
// it is (so a registry entry written from it loads the same module).

#include <dlfcn.h>
#include <link.h>
#include <sys/auxv.h>
#include <unistd.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>

#include "guard.h"
#include "modules.h"
#include "paths.h"
#include "text.h"
#include "zelwin/files.h"

namespace {

using zelwin::detail::EqualsIgnoringCase;
using zelwin::detail::FromUtf8;
using zelwin::detail::NoThrow;
using zelwin::detail::ToUtf8;

constexpr DWORD kErrorBadExeFormat = 193;  // the SDK's ERROR_BAD_EXE_FORMAT

typedef BOOL(WINAPI* DllMainProc)(HINSTANCE, DWORD, LPVOID);

struct LoadedModule {
  void* library;  // the dlopen handle
  std::wstring path;
  DWORD references;
  DllMainProc dllMain;
};

// Held across dlopen, DllMain and dlclose, as Windows holds its loader lock:
// a static constructor or a DllMain may load or free modules itself.
struct Loader {
  std::recursive_mutex guard;
  std::map<HMODULE, LoadedModule> modules;
};

Loader& TheLoader() {
  static Loader& loader = *new Loader;  // outlives every module's static destructors
  return loader;
}

// The base address of the mapped object that contains address, or null.
HMODULE BaseOf(const void* address) {
  Dl_info info;
  return dladdr(address, &info) && info.dli_fbase ? static_cast<HMODULE>(info.dli_fbase) : nullptr;
}

HMODULE BaseOfLibrary(void* library) {
  link_map* map = nullptr;
  if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || !map) return nullptr;
  return BaseOf(map->l_ld);
}

std::wstring ExecutablePath() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::wstring() : FromUtf8(path.string());
}

bool HasSeparator(std::wstring_view name) { return name.find_first_of(L"\\/") != std::wstring_view::npos; }

std::wstring_view FileName(std::wstring_view path) {
  const std::size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring_view::npos ? path : path.substr(separator + 1);
}

std::filesystem::path Absolute(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return (error ? path : absolute).lexically_normal();
}

// Where LoadLibraryW looks for a bare name: beside the executable, then in
// the working directory; a path is mapped (see zelwin/files.h).
std::filesystem::path LocateLibrary(std::wstring_view name) {
  if (HasSeparator(name)) return Absolute(zelwin::MapPath(name));
  std::error_code error;
  const std::filesystem::path besideExecutable =
      zelwin::detail::ResolveBelow(std::filesystem::path(ToUtf8(ExecutablePath())).parent_path(), name);
  if (std::filesystem::exists(besideExecutable, error)) return besideExecutable;
  return Absolute(zelwin::MapPath(name));
}

// What a module name or path given to GetModuleHandleW designates, worked out
// once for all the modules it is compared with.
class ModuleQuery {
 public:
  explicit ModuleQuery(std::wstring_view nameOrPath)
      : given_(nameOrPath),
        bare_(!HasSeparator(nameOrPath)),
        mapped_(bare_ ? std::wstring() : FromUtf8(Absolute(zelwin::MapPath(nameOrPath)).string())) {}

  bool Designates(std::wstring_view path) const {
    if (path.empty()) return false;
    if (bare_) return EqualsIgnoringCase(FileName(path), given_);
    return EqualsIgnoringCase(path, given_) || EqualsIgnoringCase(path, mapped_);
  }

 private:
  std::wstring_view given_;
  bool bare_;
  std::wstring mapped_;
};

// A symbol that the module itself defines: dlsym also searches the
// libraries the module depends on, GetProcAddress must not.
void* OwnSymbol(void* library, HMODULE module, const char* name) {
  void* symbol = dlsym(library, name);
  return symbol && BaseOf(symbol) == module ? symbol : nullptr;
}

DWORD ErrorFromDlerror(const char* message) {
  if (!message) return ERROR_MOD_NOT_FOUND;
  if (std::strstr(message, "undefined symbol")) return ERROR_PROC_NOT_FOUND;
  if (std::strstr(message, "cannot open shared object")) return ERROR_MOD_NOT_FOUND;
  return kErrorBadExeFormat;
}

void ReportLoadFailure(const std::filesystem::path& path, const char* message) {
  std::wstring line = L"LoadLibraryW(" + FromUtf8(path.string()) + L"): ";
  line += FromUtf8(message ? message : "not found");
  line += L"\n";
  OutputDebugStringW(line.c_str());
}

struct ObjectSearch {
  const ModuleQuery& query;
  HMODULE found = nullptr;
};

// For each object that the dynamic linker has mapped: the first whose path
// matches (the executable's path is read from /proc).
int MatchObject(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<ObjectSearch*>(data);
  const bool isExecutable = !info->dlpi_name || !*info->dlpi_name;
  const std::wstring path = isExecutable ? ExecutablePath() : FromUtf8(info->dlpi_name);
  if (!search->query.Designates(path)) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    if (info->dlpi_phdr[i].p_type != PT_LOAD) continue;
    search->found = BaseOf(reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr));
    break;
  }
  return search->found ? 1 : 0;
}

}  // namespace

namespace zelwin::detail {

HMODULE ExecutableModule() {
  static const HMODULE executable = BaseOf(reinterpret_cast<const void*>(getauxval(AT_PHDR)));
  return executable;
}

HMODULE FindLoadedModule(std::wstring_view nameOrPath) {
  const ModuleQuery query(nameOrPath);
  Loader& loader = TheLoader();
  {
    std::lock_guard<std::recursive_mutex> lock(loader.guard);
    for (const auto& [module, loaded] : loader.modules) {
      if (query.Designates(loaded.path)) return module;
    }
  }
  ObjectSearch search{query};
  dl_iterate_phdr(MatchObject, &search);
  return search.found;
}

std::wstring ModulePath(HMODULE hModule) {
  if (!hModule || hModule == ExecutableModule()) return ExecutablePath();
  Loader& loader = TheLoader();
  {
    std::lock_guard<std::recursive_mutex> lock(loader.guard);
    const auto it = loader.modules.find(hModule);
    if (it != loader.modules.end()) return it->second.path;
  }
  Dl_info info;
  if (!dladdr(hModule, &info) || info.dli_fbase != hModule || !info.dli_fname) return {};
  return FromUtf8(info.dli_fname);
}

}  // namespace zelwin::detail

extern "C" {

HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName) {
  return NoThrow<HMODULE>(nullptr, [&]() -> HMODULE {
    if (!lpLibFileName || !*lpLibFileName) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    Loader& loader = TheLoader();
    std::lock_guard<std::recursive_mutex> lock(loader.guard);
    const std::wstring_view name(lpLibFileName);
    // A module that is loaded already answers a bare name, as on Windows.
    if (!HasSeparator(name)) {
      for (auto& [module, loaded] : loader.modules) {
        if (EqualsIgnoringCase(FileName(loaded.path), name)) {
          ++loaded.references;
          return module;
        }
      }
    }
    const std::filesystem::path path = LocateLibrary(name);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* message = dlerror();
      ReportLoadFailure(path, message);
      SetLastError(ErrorFromDlerror(message));
      return nullptr;
    }
    const HMODULE module = BaseOfLibrary(library);
    if (!module) {
      dlclose(library);
      SetLastError(kErrorBadExeFormat);
      return nullptr;
    }
    const auto existing = loader.modules.find(module);
    if (existing != loader.modules.end()) {
      ++existing->second.references;
      dlclose(library);  // the module keeps the one dlopen reference it has
      return module;
    }
    const auto dllMain = reinterpret_cast<DllMainProc>(OwnSymbol(library, module, "DllMain"));
    loader.modules.emplace(module, LoadedModule{library, FromUtf8(path.string()), 1, dllMain});
    if (dllMain && !dllMain(module, DLL_PROCESS_ATTACH, nullptr)) {
      // A module that refuses to start hears the detach before it goes, as
      // on Windows.
      dllMain(module, DLL_PROCESS_DETACH, nullptr);
      loader.modules.erase(module);
      dlclose(library);
      SetLastError(ERROR_DLL_INIT_FAILED);
      return nullptr;
    }
    return module;
  });
}

BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    Loader& loader = TheLoader();
    std::lock_guard<std::recursive_mutex> lock(loader.guard);
    const auto it = loader.modules.find(hLibModule);
    if (it == loader.modules.end()) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return FALSE;
    }
    if (--it->second.references > 0) return TRUE;
    const LoadedModule module = it->second;
    if (module.dllMain) module.dllMain(hLibModule, DLL_PROCESS_DETACH, nullptr);
    loader.modules.erase(hLibModule);
    dlclose(module.library);
    return TRUE;
  });
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName) {
  return NoThrow<HMODULE>(nullptr, [&]() -> HMODULE {
    if (!lpModuleName) return zelwin::detail::ExecutableModule();
    const HMODULE module = zelwin::detail::FindLoadedModule(lpModuleName);
    if (!module) SetLastError(ERROR_MOD_NOT_FOUND);
    return module;
  });
}

DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  return NoThrow<DWORD>(0, [&]() -> DWORD {
    const std::wstring path = zelwin::detail::ModulePath(hModule);
    if (path.empty()) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    if (!lpFilename || nSize == 0) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    // A short buffer gets the truncated path, terminated, and its full size
    // as the answer (the SDK's behaviour since Vista).
    if (path.size() >= nSize) {
      path.copy(lpFilename, nSize - 1);
      lpFilename[nSize - 1] = L'\0';
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return nSize;
    }
    path.copy(lpFilename, path.size());
    lpFilename[path.size()] = L'\0';
    return static_cast<DWORD>(path.size());
  });
}

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  return NoThrow<FARPROC>(nullptr, [&]() -> FARPROC {
    // NOTE: ELF has no export ordinals; a lookup by ordinal finds nothing.
    if (!lpProcName || IS_INTRESOURCE(lpProcName)) {
      SetLastError(ERROR_PROC_NOT_FOUND);
      return nullptr;
    }
    const HMODULE module = hModule ? hModule : zelwin::detail::ExecutableModule();
    void* symbol = nullptr;
    {
      Loader& loader = TheLoader();
      std::lock_guard<std::recursive_mutex> lock(loader.guard);
      const auto it = loader.modules.find(module);
      if (it != loader.modules.end()) {
        symbol = OwnSymbol(it->second.library, module, lpProcName);
      } else {
        // A module that the dynamic linker loaded without LoadLibraryW.
        const std::wstring path = zelwin::detail::ModulePath(module);
        if (path.empty()) {
          SetLastError(ERROR_MOD_NOT_FOUND);
          return nullptr;
        }
        void* library = module == zelwin::detail::ExecutableModule()
                            ? dlopen(nullptr, RTLD_NOW)
                            : dlopen(ToUtf8(path).c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (library) {
          symbol = OwnSymbol(library, module, lpProcName);
          dlclose(library);
        }
      }
    }
    if (!symbol) SetLastError(ERROR_PROC_NOT_FOUND);
    return reinterpret_cast<FARPROC>(symbol);
  });
}

}  // extern "C"
