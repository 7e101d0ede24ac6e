// Without a registered codec the open fails with the text the app reports.
#include <gtest/gtest.h>

#include "tests/platform/syncdb/syncdb_test_support.h"

using namespace tamrivel::syncdb;
using tamrivel::syncdb::test::wait;

TEST(SyncDbWithoutCodec, OpenFailsWithTheEncryptionText) {
    tamrivel::test::TempDataDir dir;
    const QString path = dir.dataHome() + "/x.db";
    try {
        wait(SyncDatabase::open(path, Schema{{Table{"t", {Column::text("a")}}}}, "k"));
        FAIL() << "no exception";
    } catch (const DatabaseError& e) {
        EXPECT_STREQ(e.what(),
                     "Tried to use encryption, but neither SQLCipher or SQLite3MultipleCiphers is available. "
                     "Consult the documentation on EncryptionOptions on how to resolve this.");
    }
    EXPECT_FALSE(QFile::exists(path));
}
