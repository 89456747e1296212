#include "support/FaultyDisk.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

namespace testing_support {

namespace {

TFaultyDisk* TheDisk = nullptr;

}  // namespace

// A file of the faulty disk: the default VFS's own file follows it in the same allocation,
// and every call goes on to that one.
struct TFaultyDisk::TFile {
    sqlite3_file Base;
    sqlite3_file* Real;
    bool Counted;  // a database, its rollback journal or its write-ahead log

    // Where the real file begins, after the faulty one, aligned for any object.
    static constexpr int RealOffset =
        static_cast<int>((sizeof(sqlite3_file) + sizeof(sqlite3_file*) + sizeof(bool) +
                          alignof(std::max_align_t) - 1) /
                         alignof(std::max_align_t) * alignof(std::max_align_t));

    static sqlite3_file* RealOf(sqlite3_file* File) { return reinterpret_cast<TFile*>(File)->Real; }
    static const sqlite3_io_methods& Methods(sqlite3_file* File) { return *RealOf(File)->pMethods; }

    static int Close(sqlite3_file* File) { return Methods(File).xClose(RealOf(File)); }
    static int Read(sqlite3_file* File, void* Buffer, int Amount, sqlite3_int64 Offset) {
        return Methods(File).xRead(RealOf(File), Buffer, Amount, Offset);
    }
    static int Write(sqlite3_file* File, const void* Buffer, int Amount, sqlite3_int64 Offset) {
        if (reinterpret_cast<TFile*>(File)->Counted)
            if (int Failure = TheDisk->Intercept(false); Failure != SQLITE_OK)
                return Failure;
        return Methods(File).xWrite(RealOf(File), Buffer, Amount, Offset);
    }
    static int Truncate(sqlite3_file* File, sqlite3_int64 Size) {
        return Methods(File).xTruncate(RealOf(File), Size);
    }
    static int Sync(sqlite3_file* File, int Flags) {
        if (reinterpret_cast<TFile*>(File)->Counted)
            if (int Failure = TheDisk->Intercept(true); Failure != SQLITE_OK)
                return Failure;
        return Methods(File).xSync(RealOf(File), Flags);
    }
    static int FileSize(sqlite3_file* File, sqlite3_int64* Size) {
        return Methods(File).xFileSize(RealOf(File), Size);
    }
    static int Lock(sqlite3_file* File, int Level) {
        return Methods(File).xLock(RealOf(File), Level);
    }
    static int Unlock(sqlite3_file* File, int Level) {
        return Methods(File).xUnlock(RealOf(File), Level);
    }
    static int CheckReservedLock(sqlite3_file* File, int* Reserved) {
        return Methods(File).xCheckReservedLock(RealOf(File), Reserved);
    }
    static int FileControl(sqlite3_file* File, int Op, void* Arg) {
        return Methods(File).xFileControl(RealOf(File), Op, Arg);
    }
    static int SectorSize(sqlite3_file* File) { return Methods(File).xSectorSize(RealOf(File)); }
    static int DeviceCharacteristics(sqlite3_file* File) {
        return Methods(File).xDeviceCharacteristics(RealOf(File));
    }
    static int ShmMap(sqlite3_file* File, int Region, int Size, int Extend,
                      void volatile** Memory) {
        return Methods(File).xShmMap(RealOf(File), Region, Size, Extend, Memory);
    }
    static int ShmLock(sqlite3_file* File, int Offset, int Count, int Flags) {
        return Methods(File).xShmLock(RealOf(File), Offset, Count, Flags);
    }
    static void ShmBarrier(sqlite3_file* File) { Methods(File).xShmBarrier(RealOf(File)); }
    static int ShmUnmap(sqlite3_file* File, int Delete) {
        return Methods(File).xShmUnmap(RealOf(File), Delete);
    }
    static int Fetch(sqlite3_file* File, sqlite3_int64 Offset, int Amount, void** Pages) {
        return Methods(File).xFetch(RealOf(File), Offset, Amount, Pages);
    }
    static int Unfetch(sqlite3_file* File, sqlite3_int64 Offset, void* Pages) {
        return Methods(File).xUnfetch(RealOf(File), Offset, Pages);
    }

    // The methods of a version: a file offers those its real file offers, no more.
    static const sqlite3_io_methods* MethodsOfVersion(int Version) {
        static const sqlite3_io_methods Versions[3] = {MethodsOf(1), MethodsOf(2), MethodsOf(3)};
        return &Versions[std::min(std::max(Version, 1), 3) - 1];
    }
    static sqlite3_io_methods MethodsOf(int Version) {
        sqlite3_io_methods M{};
        M.iVersion = Version;
        M.xClose = Close;
        M.xRead = Read;
        M.xWrite = Write;
        M.xTruncate = Truncate;
        M.xSync = Sync;
        M.xFileSize = FileSize;
        M.xLock = Lock;
        M.xUnlock = Unlock;
        M.xCheckReservedLock = CheckReservedLock;
        M.xFileControl = FileControl;
        M.xSectorSize = SectorSize;
        M.xDeviceCharacteristics = DeviceCharacteristics;
        if (Version >= 2) {
            M.xShmMap = ShmMap;
            M.xShmLock = ShmLock;
            M.xShmBarrier = ShmBarrier;
            M.xShmUnmap = ShmUnmap;
        }
        if (Version >= 3) {
            M.xFetch = Fetch;
            M.xUnfetch = Unfetch;
        }
        return M;
    }
};

namespace {

sqlite3_vfs* Real(sqlite3_vfs* Vfs) {
    return static_cast<sqlite3_vfs*>(Vfs->pAppData);
}

// The VFS's own calls go on to the default VFS.
int Delete(sqlite3_vfs* Vfs, const char* Name, int SyncDirectory) {
    return Real(Vfs)->xDelete(Real(Vfs), Name, SyncDirectory);
}
int Access(sqlite3_vfs* Vfs, const char* Name, int Flags, int* Result) {
    return Real(Vfs)->xAccess(Real(Vfs), Name, Flags, Result);
}
int FullPathname(sqlite3_vfs* Vfs, const char* Name, int Size, char* Out) {
    return Real(Vfs)->xFullPathname(Real(Vfs), Name, Size, Out);
}
void* DlOpen(sqlite3_vfs* Vfs, const char* Name) {
    return Real(Vfs)->xDlOpen(Real(Vfs), Name);
}
void DlError(sqlite3_vfs* Vfs, int Size, char* Message) {
    Real(Vfs)->xDlError(Real(Vfs), Size, Message);
}
void (*DlSym(sqlite3_vfs* Vfs, void* Handle, const char* Symbol))(void) {
    return Real(Vfs)->xDlSym(Real(Vfs), Handle, Symbol);
}
void DlClose(sqlite3_vfs* Vfs, void* Handle) {
    Real(Vfs)->xDlClose(Real(Vfs), Handle);
}
int Randomness(sqlite3_vfs* Vfs, int Size, char* Out) {
    return Real(Vfs)->xRandomness(Real(Vfs), Size, Out);
}
int Sleep(sqlite3_vfs* Vfs, int Microseconds) {
    return Real(Vfs)->xSleep(Real(Vfs), Microseconds);
}
int CurrentTime(sqlite3_vfs* Vfs, double* Now) {
    return Real(Vfs)->xCurrentTime(Real(Vfs), Now);
}
int GetLastError(sqlite3_vfs* Vfs, int Size, char* Message) {
    return Real(Vfs)->xGetLastError(Real(Vfs), Size, Message);
}
int CurrentTimeInt64(sqlite3_vfs* Vfs, sqlite3_int64* Now) {
    return Real(Vfs)->xCurrentTimeInt64(Real(Vfs), Now);
}
int SetSystemCall(sqlite3_vfs* Vfs, const char* Name, sqlite3_syscall_ptr Call) {
    return Real(Vfs)->xSetSystemCall(Real(Vfs), Name, Call);
}
sqlite3_syscall_ptr GetSystemCall(sqlite3_vfs* Vfs, const char* Name) {
    return Real(Vfs)->xGetSystemCall(Real(Vfs), Name);
}
const char* NextSystemCall(sqlite3_vfs* Vfs, const char* Name) {
    return Real(Vfs)->xNextSystemCall(Real(Vfs), Name);
}

}  // namespace

int TFaultyDisk::Open(sqlite3_vfs* Vfs, const char* Name, sqlite3_file* File, int Flags,
                      int* OutFlags) {
    static_assert(sizeof(TFile) <= TFile::RealOffset);
    auto* Faulty = reinterpret_cast<TFile*>(File);
    Faulty->Base.pMethods = nullptr;
    Faulty->Real =
        reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(File) + TFile::RealOffset);
    Faulty->Real->pMethods = nullptr;
    Faulty->Counted =
        (Flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) != 0;
    const int Result = Real(Vfs)->xOpen(Real(Vfs), Name, Faulty->Real, Flags, OutFlags);
    // A real file with methods is closed through them, even when opening it failed.
    if (Faulty->Real->pMethods != nullptr)
        Faulty->Base.pMethods = TFile::MethodsOfVersion(Faulty->Real->pMethods->iVersion);
    return Result;
}

TFaultyDisk::TFaultyDisk() {
    if (TheDisk != nullptr)
        throw std::logic_error("Only one faulty disk at a time");
    FReal = sqlite3_vfs_find(nullptr);
    if (FReal == nullptr)
        throw std::runtime_error("SQLite has no default VFS");
    FVfs.iVersion = 3;
    FVfs.szOsFile = TFile::RealOffset + FReal->szOsFile;
    FVfs.mxPathname = FReal->mxPathname;
    FVfs.zName = "varn-faulty-disk";
    FVfs.pAppData = FReal;
    FVfs.xOpen = Open;
    FVfs.xDelete = Delete;
    FVfs.xAccess = Access;
    FVfs.xFullPathname = FullPathname;
    FVfs.xDlOpen = DlOpen;
    FVfs.xDlError = DlError;
    FVfs.xDlSym = DlSym;
    FVfs.xDlClose = DlClose;
    FVfs.xRandomness = Randomness;
    FVfs.xSleep = Sleep;
    FVfs.xCurrentTime = CurrentTime;
    FVfs.xGetLastError = GetLastError;
    FVfs.xCurrentTimeInt64 = CurrentTimeInt64;
    FVfs.xSetSystemCall = SetSystemCall;
    FVfs.xGetSystemCall = GetSystemCall;
    FVfs.xNextSystemCall = NextSystemCall;
    TheDisk = this;
    if (sqlite3_vfs_register(&FVfs, 1) != SQLITE_OK) {
        TheDisk = nullptr;
        throw std::runtime_error("Cannot register the faulty disk");
    }
}

TFaultyDisk::~TFaultyDisk() {
    sqlite3_vfs_unregister(&FVfs);
    sqlite3_vfs_register(FReal, 1);
    TheDisk = nullptr;
}

void TFaultyDisk::FailAt(int64_t Point, TFault Fault) {
    FFault = Fault;
    FFailPoint = Point;
    FWrites = FSyncs = 0;
    FFailed = false;
}

void TFaultyDisk::Heal() {
    FFailPoint = 0;
}

int64_t TFaultyDisk::Points() const {
    return FFault == fdFull ? FWrites : FWrites + FSyncs;
}

int TFaultyDisk::Intercept(bool Sync) {
    if (FUnseen > 0)
        return SQLITE_OK;
    if (Sync)
        ++FSyncs;
    else
        ++FWrites;
    if (FFailPoint == 0)
        return SQLITE_OK;
    if (FFault == fdIoError) {
        if (Points() != FFailPoint)
            return SQLITE_OK;
        FFailed = true;
        return Sync ? SQLITE_IOERR_FSYNC : SQLITE_IOERR_WRITE;
    }
    if (Sync || Points() < FFailPoint)
        return SQLITE_OK;
    FFailed = true;
    return SQLITE_FULL;
}

}  // namespace testing_support
