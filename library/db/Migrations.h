#pragma once
// The library database's schema, as a list of steps. Step i (from 0) takes a
// file from schema version i to i + 1; a file's version is the number of
// steps it has had. A feature that needs a table of its own appends one step
// to the list in Migrations.cpp; steps already shipped never change.
#include <span>

namespace pelorin {

struct Migration {
    const char* what;  // for the reader of the list
    const char* sql;   // one or more statements, run in the step's transaction
};

std::span<const Migration> LibraryMigrations();

}  // namespace pelorin
