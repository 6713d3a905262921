#pragma once
// The tables of a site's order database as the programs read and write them: the base tables that
// a master database starts with, and every column that the schema levels add later.
#include "Platform/Afx/String.h"

#include <vector>

class CDBAccess;

struct OrderSchemaColumn {
    const char* table;
    const char* column;
    const char* type; // in the Access dialect the upgrade writes
    int level;        // the level that adds the column; 0 for a base column
    int changedAt;    // the level that changes the type of a base column, else 0
};

// The schema level that UpgradeOrderDatabase brings an order database to.
inline constexpr int kOrderDatabaseLevel = 28;

// Every table and column of the order database at the current level, except the version table
// that CProductVersionTable keeps.
const std::vector<OrderSchemaColumn>& GetOrderSchemaColumns();

// The CREATE TABLE statements of the base tables, in the Access dialect; a base column that a level
// changes is created with the type the level gives it, since SQLite cannot change a column's type.
const std::vector<CString>& GetBaseOrderTableSql();

// Creates the base tables in an empty order database; false when one of them could not be made
// (failures are not reported: a table that is there already fails too).
bool CreateBaseOrderTables(CDBAccess& database);

// "Table.column" of every column the database cannot read among those whose level, or whose
// change of type, lies between fromLevel and toLevel.
CStringArray FindMissingOrderColumns(CDBAccess& database, int fromLevel, int toLevel);
