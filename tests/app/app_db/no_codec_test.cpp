// A start on a machine without an encrypting SQLite: the opening fails with this text.
#include <gtest/gtest.h>

#include "services/app_db.h"
#include "services/app_environment.h"
#include "tests/platform/syncdb/syncdb_test_support.h"

using namespace tamrivel;

TEST(AppDatabaseWithoutCodec, OpeningFailsWithTheEncryptionText) {
    tamrivel::test::TempDataDir dir;
    AppEnvironment::instance().configure(desktop::AppConfig{}, dir.root());
    AppDatabase owner;
    try {
        syncdb::test::wait(owner.db());
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(),
                     "Tried to use encryption, but neither SQLCipher or SQLite3MultipleCiphers is available. "
                     "Consult the documentation on EncryptionOptions on how to resolve this.");
    }
}
