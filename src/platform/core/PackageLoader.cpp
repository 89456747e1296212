// The package loader: finds, opens, initializes and unloads package libraries.
#include "platform/core/PackageLoader.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// An object of the platform's library, whose address tells the library's module.
const char PlatformAnchor = 0;

const char* const PlatformPackageNames[] = {"VCL35", "VCLDB35"};

struct TLoadedPackage {
    TModule Module = 0;
    void* Handle = nullptr;
    TUnitProcedure Finalize = nullptr;
    std::vector<TModule> Required;
    int Loads = 0;
};

struct TLoader {
    std::vector<String> Directories;
    std::vector<TLoadedPackage> Packages;
    std::vector<String> InProgress;  // the libraries being loaded, outermost first
    int Opening = 0;
};

TLoader& Loader() {
    static TLoader Instance;
    return Instance;
}

TLoadedPackage* FindLoaded(TModule Module) {
    for (TLoadedPackage& P : Loader().Packages)
        if (P.Module == Module)
            return &P;
    return nullptr;
}

bool IsPlatformPackage(const String& Name) {
    return std::any_of(std::begin(PlatformPackageNames), std::end(PlatformPackageNames),
                       [&](const char* P) { return UpperCase(Name) == P; });
}

String PlatformDirectory() {
    Dl_info Info{};
    if (dladdr(&PlatformAnchor, &Info) == 0 || Info.dli_fname == nullptr)
        return ".";
    String Path = Info.dli_fname;
    size_t Slash = Path.rfind('/');
    return Slash == String::npos ? "." : Path.substr(0, Slash);
}

// The file to open for a package: a path as given; for a name, lib<name>.so in the first
// directory that has it (First, if given, then the package directories), else the bare file
// name for the system's search.
String LocatePackage(const String& NameOrPath, const String& First) {
    if (NameOrPath.find('/') != String::npos)
        return NameOrPath;
    String File = "lib" + NameOrPath + ".so";
    std::vector<String> Directories = Loader().Directories;
    Directories.push_back(PlatformDirectory());
    if (!First.empty())
        Directories.insert(Directories.begin(), First);
    for (const String& Directory : Directories) {
        String Path = Directory + "/" + File;
        if (access(Path.c_str(), F_OK) == 0)
            return Path;
    }
    return File;
}

// The directory the library of Handle was loaded from.
String DirectoryOfHandle(void* Handle) {
    char Origin[4096] = "";
    return dlinfo(Handle, RTLD_DI_ORIGIN, Origin) == 0 ? String(Origin) : String();
}

TModule ModuleOfHandle(void* Handle) {
    link_map* Map = nullptr;
    if (dlinfo(Handle, RTLD_DI_LINKMAP, &Map) != 0 || Map == nullptr)
        return 0;
    return ModuleOf(Map->l_ld);
}

// A symbol of the library itself, not one found in a library it needs.
void* OwnSymbol(void* Handle, TModule Module, const String& Name) {
    void* Symbol = dlsym(Handle, Name.c_str());
    return Symbol != nullptr && ModuleOf(Symbol) == Module ? Symbol : nullptr;
}

// An open library that is closed again unless it is kept.
class TOpenLibrary {
  public:
    explicit TOpenLibrary(void* Handle) : FHandle(Handle) {}
    ~TOpenLibrary() {
        if (FHandle != nullptr)
            dlclose(FHandle);
    }
    TOpenLibrary(const TOpenLibrary&) = delete;
    TOpenLibrary& operator=(const TOpenLibrary&) = delete;
    void* Get() const { return FHandle; }
    void* Keep() { return std::exchange(FHandle, nullptr); }

  private:
    void* FHandle;
};

// Marks a library as being loaded for as long as it lives, so that a package requiring
// itself, directly or not, is caught.
class TInProgress {
  public:
    explicit TInProgress(const String& Path) { Loader().InProgress.push_back(Path); }
    ~TInProgress() { Loader().InProgress.pop_back(); }
    TInProgress(const TInProgress&) = delete;
    TInProgress& operator=(const TInProgress&) = delete;
};

void* OpenLibrary(const String& Path, const String& NameOrPath) {
    ++Loader().Opening;
    void* Handle = dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    --Loader().Opening;
    if (Handle == nullptr) {
        const char* Error = dlerror();
        throw EPackageError("Cannot load package " + NameOrPath + ": " +
                            (Error != nullptr ? Error : "unknown error"));
    }
    return Handle;
}

TModule LoadPackageBeside(const String& NameOrPath, const String& Directory);

// The packages that Info requires, looked for first in Directory, the requiring package's.
std::vector<TModule> LoadRequired(const TPackageInfo& Info, const String& Directory) {
    std::vector<TModule> Required;
    try {
        for (const String& Name : Info.Requires)
            Required.push_back(LoadPackageBeside(Name, Directory));
    } catch (...) {
        for (auto It = Required.rbegin(); It != Required.rend(); ++It)
            UnloadPackage(*It);
        throw;
    }
    return Required;
}

}  // namespace

void AddPackageDirectory(const String& Directory) {
    Loader().Directories.push_back(Directory);
}

TModule LoadPackage(const String& NameOrPath) {
    return LoadPackageBeside(NameOrPath, "");
}

namespace {

TModule LoadPackageBeside(const String& NameOrPath, const String& Directory) {
    if (IsPlatformPackage(NameOrPath))
        return PlatformModule();
    // Open the library; the libraries it needs come with it.
    String Path = LocatePackage(NameOrPath, Directory);
    const std::vector<String>& InProgress = Loader().InProgress;
    if (std::find(InProgress.begin(), InProgress.end(), Path) != InProgress.end())
        throw EPackageError("Package " + NameOrPath + " requires itself");
    TInProgress Marker(Path);
    TOpenLibrary Library(OpenLibrary(Path, NameOrPath));
    // It must be a package: its own entry points and its package information.
    TModule Module = ModuleOfHandle(Library.Get());
    auto Initialize =
        reinterpret_cast<TUnitProcedure>(OwnSymbol(Library.Get(), Module, "Initialize"));
    auto Finalize = reinterpret_cast<TUnitProcedure>(OwnSymbol(Library.Get(), Module, "Finalize"));
    if (Initialize == nullptr || Finalize == nullptr)
        throw EPackageError("Cannot load package " + NameOrPath +
                            ": it exports no Initialize and Finalize");
    TPackageInfo Info = GetPackageInfo(Module);
    // The packages it requires come first, then its own units.
    std::vector<TModule> Required = LoadRequired(Info, DirectoryOfHandle(Library.Get()));
    try {
        Initialize();
    } catch (...) {
        for (auto It = Required.rbegin(); It != Required.rend(); ++It)
            UnloadPackage(*It);
        throw;
    }
    // Remember it; a package loaded again shares its record.
    void* Handle = Library.Keep();
    if (TLoadedPackage* Loaded = FindLoaded(Module)) {
        ++Loaded->Loads;
        dlclose(Handle);  // the record's handle keeps the library open
        return Module;
    }
    Loader().Packages.push_back({Module, Handle, Finalize, std::move(Required), 1});
    return Module;
}

}  // namespace

void UnloadPackage(TModule Module) {
    if (Module == PlatformModule())
        return;
    TLoadedPackage* Loaded = FindLoaded(Module);
    if (Loaded == nullptr)
        throw EPackageError("UnloadPackage() The module is not a loaded package.");
    Loaded->Finalize();
    std::vector<TModule> Required = Loaded->Required;
    if (--Loaded->Loads == 0) {
        void* Handle = Loaded->Handle;
        std::erase_if(Loader().Packages,
                      [Module](const TLoadedPackage& P) { return P.Module == Module; });
        dlclose(Handle);
    }
    for (auto It = Required.rbegin(); It != Required.rend(); ++It)
        UnloadPackage(*It);
}

void* FindPackageSymbol(TModule Module, const String& Name) {
    TLoadedPackage* Loaded = FindLoaded(Module);
    return Loaded == nullptr ? nullptr : OwnSymbol(Loaded->Handle, Module, Name);
}

bool IsLoadingPackage() {
    return Loader().Opening > 0;
}

TModule PlatformModule() {
    return ModuleOf(&PlatformAnchor);
}

}  // namespace platform
