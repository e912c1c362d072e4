// The private database server that the tests and the quick start use: reached
// through MYSQL_UNIX_PORT, strict by default, and byte-true over latin1.
#include "testdb.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(DbServer, AnswersThroughTheNamedSocket)
{
    SKIP_WITHOUT_TEST_SERVER();
    testdb::Connection db;
    const testdb::Rows rows = db.Query("SELECT VERSION()");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0][0].find("MariaDB"), std::string::npos) << rows[0][0];
}

// The programs make their own sessions lenient; a strict default is what proves it.
TEST(DbServer, DefaultSqlModeIsStrict)
{
    SKIP_WITHOUT_TEST_SERVER();
    testdb::Connection db;
    const std::string mode = db.Query("SELECT @@GLOBAL.sql_mode")[0][0];
    EXPECT_NE(mode.find("STRICT_TRANS_TABLES"), std::string::npos) << mode;
}

TEST(DbServer, StoresCp1252BytesAndNullsAsGiven)
{
    SKIP_WITHOUT_TEST_SERVER();
    testdb::Connection db;
    db.CreateDatabase("tavlo_test_dbserver");
    db.Execute("CREATE TABLE tavlo_test_dbserver.t (w varchar(255), n int) ENGINE=MyISAM");
    const std::string word = "caf\xE9 \x80 it's \"x\" \\";
    db.Execute("INSERT INTO tavlo_test_dbserver.t VALUES (" + db.Quote(word) + ", NULL)");
    const testdb::Rows rows = db.Query("SELECT w, n FROM tavlo_test_dbserver.t");
    EXPECT_EQ(rows, (testdb::Rows{{word, testdb::Null}}));
    db.Execute("DROP DATABASE tavlo_test_dbserver");
}

TEST(DbServer, MadeUserHasExactlyTheGivenGrants)
{
    SKIP_WITHOUT_TEST_SERVER();
    testdb::Connection db;
    db.CreateUser("tavlo_reader", "geheim", "SELECT ON tl.*");
    const testdb::Rows grants = db.Query("SHOW GRANTS FOR 'tavlo_reader'@'localhost'");
    ASSERT_EQ(grants.size(), 2u);
    EXPECT_NE(grants[1][0].find("GRANT SELECT ON `tl`.*"), std::string::npos) << grants[1][0];
    db.Execute("DROP USER 'tavlo_reader'@'localhost'");
}

// A timeout signals the whole process group of the test; a server that the test started
// again must not go with it, or every later test finds no server.
TEST(DbServer, AServerStartedAgainByATestLivesInASessionOfItsOwn)
{
    SKIP_WITHOUT_TEST_SERVER();
    { const testdb::StoppedServer stopped; }
    const pid_t server = testdb::ServerPid();
    ASSERT_GT(server, 0);
    EXPECT_NE(getsid(server), getsid(0));
    EXPECT_NE(getpgid(server), getpgrp());
    testdb::Connection db;
    EXPECT_EQ(db.Query("SELECT 1"), (testdb::Rows{{"1"}}));
}
