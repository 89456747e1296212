// A disk that fails when a test tells it to: an SQLite VFS over the default one, made the
// default while it lives, so that every connection opened meanwhile (the platform's too)
// writes through it. It counts the writes and syncs of database files and their rollback
// journals and write-ahead logs, and fails the one a test names, as a failing or full disk
// would. Everything else passes through unchanged.
#pragma once

#include <sqlite3.h>

#include <cstdint>

namespace testing_support {

class TFaultyDisk {
  public:
    enum TFault : uint8_t {
        // The write or sync at the point fails once, with SQLITE_IOERR_WRITE or
        // SQLITE_IOERR_FSYNC; points count writes and syncs.
        fdIoError,
        // From the write at the point on, every write fails with SQLITE_FULL until Heal; points
        // count writes only.
        fdFull
    };

    // Registers the VFS as the default. REQUIRES: no other TFaultyDisk lives.
    TFaultyDisk();
    // Unregisters it: the default VFS is again the one before. REQUIRES: no connection opened
    // meanwhile is still open.
    ~TFaultyDisk();
    TFaultyDisk(const TFaultyDisk&) = delete;
    TFaultyDisk& operator=(const TFaultyDisk&) = delete;

    // Starts counting points afresh (from 1) and fails the Point-th as Fault says; Point 0
    // fails none.
    void FailAt(int64_t Point, TFault Fault);
    // No more failures; the count goes on.
    void Heal();
    // Points of the current fault's kind (see TFault) passed since FailAt.
    int64_t Points() const;
    // Whether the point was reached and failed.
    bool Failed() const { return FFailed; }

    // A scope in which files are written unseen: neither counted nor failed (a test reading
    // or preparing the database with a connection of its own).
    class TUnseen {
      public:
        explicit TUnseen(TFaultyDisk& Disk) : FDisk(Disk) { ++FDisk.FUnseen; }
        ~TUnseen() { --FDisk.FUnseen; }
        TUnseen(const TUnseen&) = delete;
        TUnseen& operator=(const TUnseen&) = delete;

      private:
        TFaultyDisk& FDisk;
    };

  private:
    struct TFile;
    friend struct TFile;
    // The code the write (Sync false) or sync of a counted file gives before it reaches the
    // disk: SQLITE_OK to let it through, else the failure.
    int Intercept(bool Sync);
    static int Open(sqlite3_vfs* Vfs, const char* Name, sqlite3_file* File, int Flags,
                    int* OutFlags);

    sqlite3_vfs FVfs{};
    sqlite3_vfs* FReal = nullptr;
    TFault FFault = fdIoError;
    int64_t FFailPoint = 0;
    int64_t FWrites = 0;
    int64_t FSyncs = 0;
    bool FFailed = false;
    int FUnseen = 0;
};

}  // namespace testing_support
