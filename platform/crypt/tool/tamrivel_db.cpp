// tamrivel-db: opens an encrypted database and runs SQL on it.
//
//   tamrivel-db PATH [--passphrase-file F | --raw-key HEX] [--check] [SQL...]
//
// Without a key option the configured database passphrase is used (data/config.json
// beside this program, or $TAMRIVEL_CONFIG). Without SQL arguments the SQL is read from
// standard input. Rows are printed tab-separated, NULL as an empty field, one per line.
// --check runs PRAGMA integrity_check and fails unless it reports "ok".
// Exit codes: 0 success, 1 the database cannot be opened, checked or queried, 2 usage.

#include "platform/crypt/crypt.h"
#include "platform/desktop/app_config.h"

#include <openssl/crypto.h>
#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: tamrivel-db PATH [--passphrase-file F | --raw-key HEX] [--check] [SQL...]\n";

struct Options {
    std::string path;
    std::string passphraseFile;
    std::string rawKey;
    bool check = false;
    std::vector<std::string> sql;
};

// Key text that is wiped when it goes out of scope.
struct Key {
    std::string text;
    ~Key() {
        if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
    }
};

int usage(const std::string& why) {
    std::cerr << "tamrivel-db: " << why << "\n" << kUsage;
    return 2;
}

bool isHex(const std::string& s) {
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string programDir() {
    std::error_code ec;
    const auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

bool loadKey(const Options& o, Key* key, std::string* error) {
    if (!o.rawKey.empty()) {
        if ((o.rawKey.size() != 64 && o.rawKey.size() != 96) || !isHex(o.rawKey)) {
            *error = "--raw-key needs 64 or 96 hexadecimal digits";
            return false;
        }
        key->text = "x'" + o.rawKey + "'";
        return true;
    }
    if (!o.passphraseFile.empty()) {
        std::ifstream in(o.passphraseFile, std::ios::binary);
        if (!in) {
            *error = "cannot read the passphrase file " + o.passphraseFile;
            return false;
        }
        key->text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // One line ending is the file's, not the passphrase's.
        if (!key->text.empty() && key->text.back() == '\n') key->text.pop_back();
        if (!key->text.empty() && key->text.back() == '\r') key->text.pop_back();
        if (key->text.empty()) {
            *error = "the passphrase file " + o.passphraseFile + " is empty";
            return false;
        }
        return true;
    }
    try {
        const auto config = tamrivel::desktop::AppConfig::load(QString::fromStdString(programDir()));
        key->text = config.databasePassphrase.toStdString();
    } catch (const std::exception& e) {
        *error = e.what();
        return false;
    }
    if (key->text.empty()) {
        *error = "the configuration holds no database passphrase";
        return false;
    }
    return true;
}

// Runs every statement of `sql`, printing result rows. False on the first error.
bool run(sqlite3* db, const std::string& sql) {
    const char* tail = sql.c_str();
    while (tail && *tail) {
        sqlite3_stmt* stmt = nullptr;
        const char* next = nullptr;
        if (sqlite3_prepare_v2(db, tail, -1, &stmt, &next) != SQLITE_OK) {
            std::cerr << "tamrivel-db: " << sqlite3_errmsg(db) << "\n";
            return false;
        }
        tail = next;
        if (!stmt) continue;  // white space or a comment
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const int n = sqlite3_column_count(stmt);
            std::string line;
            for (int i = 0; i < n; ++i) {
                if (i) line += '\t';
                if (const auto* text = sqlite3_column_text(stmt, i))
                    line.append(reinterpret_cast<const char*>(text),
                                static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
            }
            line += '\n';
            std::fwrite(line.data(), 1, line.size(), stdout);
        }
        if (rc != SQLITE_DONE) {
            std::cerr << "tamrivel-db: " << sqlite3_errmsg(db) << "\n";
            sqlite3_finalize(stmt);
            return false;
        }
        sqlite3_finalize(stmt);
    }
    return true;
}

bool check(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) != SQLITE_OK) {
        std::cerr << "tamrivel-db: " << sqlite3_errmsg(db) << "\n";
        return false;
    }
    std::vector<std::string> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(stmt, 0);
        rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    if (rc != SQLITE_DONE) std::cerr << "tamrivel-db: " << sqlite3_errmsg(db) << "\n";
    sqlite3_finalize(stmt);
    for (const auto& r : rows) std::cout << r << "\n";
    return rc == SQLITE_DONE && rows.size() == 1 && rows.front() == "ok";
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--passphrase-file" || arg == "--raw-key") {
            if (i + 1 >= argc) return usage(arg + " needs a value");
            (arg == "--raw-key" ? o.rawKey : o.passphraseFile) = argv[++i];
        } else if (arg == "--check") {
            o.check = true;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (o.path.empty()) {
            o.path = arg;
        } else {
            o.sql.push_back(arg);
        }
    }
    if (o.path.empty()) return usage("no database given");
    if (!o.rawKey.empty() && !o.passphraseFile.empty())
        return usage("give either --passphrase-file or --raw-key");

    Key key;
    std::string error;
    if (!loadKey(o, &key, &error)) {
        std::cerr << "tamrivel-db: " << error << "\n";
        return 1;
    }
    // Opening never creates a file: a mistyped path must not leave an empty database.
    sqlite3* db = nullptr;
    const int rc = tamrivel::crypt::openKeyed(o.path, key.text, SQLITE_OPEN_READWRITE, &db, &error);
    if (rc != SQLITE_OK) {
        std::cerr << "tamrivel-db: " << error << "\n";
        return 1;
    }
    bool ok = true;
    if (o.check) ok = check(db);
    if (ok) {
        if (!o.sql.empty()) {
            for (const auto& s : o.sql)
                if (!(ok = run(db, s))) break;
        } else if (!o.check) {
            std::stringstream in;
            in << std::cin.rdbuf();
            ok = run(db, in.str());
        }
    }
    std::fflush(stdout);
    if (sqlite3_close(db) != SQLITE_OK) ok = false;
    return ok ? 0 : 1;
}
