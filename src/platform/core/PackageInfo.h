// Package information: the records a package library keeps about itself in its resources
// (PACKAGEINFO, DESCRIPTION, VERSIONINFO), and the error of packages.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/Resources.h"
#include "platform/core/Set.h"
#include "platform/core/SysUtils.h"

namespace platform {

// A package could not be loaded or unloaded, or its package information is not valid.
class EPackageError : public Exception {
  public:
    using Exception::Exception;
};

// The "PACKAGEINFO" resource is text, one entry per line; blank lines and lines starting with
// '#' are ignored:
//
//   flags never-build                   words: never-build, design-only, run-only
//   requires VCL35                      a required package, by name, in loading order
//   unit Varn_shared                    a unit of the package's own, in initialization order
//   unit varnrt package                 the package unit (exactly one); names the package
//   unit Sysinit startup                a start-up unit of the platform contained in it
//   unit Windows weak                   a weakly packaged unit of the platform
//
// Neither design-only nor run-only: the package serves the designer and applications alike.

enum TPackageFlag : uint8_t { pfNeverBuild, pfDesignOnly, pfRunOnly };
using TPackageFlags = TSet<TPackageFlag, uint8_t>;

enum TPackageUnitKind : uint8_t { ukOwn, ukPackage, ukStartup, ukWeak };

struct TPackageUnitInfo {
    String Name;
    TPackageUnitKind Kind = ukOwn;
    bool operator==(const TPackageUnitInfo&) const = default;
};

struct TPackageInfo {
    TPackageFlags Flags;
    std::vector<String> Requires;
    std::vector<TPackageUnitInfo> Units;  // in the order of the resource

    // The name of the package unit, which is the package's name.
    String Name() const;
    // The units of the package's own (the package unit last among them), in order.
    std::vector<String> OwnUnits() const;
};

// Reads package information text; fails with EPackageError naming the line.
TPackageInfo ParsePackageInfo(const String& Text);
// The package information of a loaded module; EPackageError when it has none.
TPackageInfo GetPackageInfo(TModule Module);
// The "DESCRIPTION" resource of a module (UTF-16 with a terminating zero) as single-byte
// text, a character outside the byte range as '?'; empty when there is none.
String GetPackageDescription(TModule Module);

// The "VERSIONINFO" resource: text lines "Key Value", where FileVersion and ProductVersion
// are four numbers joined by dots and Translation is a language and a code page in decimal;
// any other key is a text of the version information (CompanyName, FileDescription, ...).
struct TVersionInfo {
    uint16_t FileVersion[4] = {0, 0, 0, 0};
    uint16_t ProductVersion[4] = {0, 0, 0, 0};
    uint16_t Language = 0;
    uint16_t CodePage = 0;
    std::vector<std::pair<String, String>> Texts;
};

// The version information of a loaded module; EPackageError when it has none or it is not
// valid.
TVersionInfo GetVersionInfo(TModule Module);

}  // namespace platform
