// One SQLite database for the fuzz targets that need data, made once per run in a temporary
// folder: a people table with indexes, and a detail table of orders.
#pragma once

#include "support/TempDatabase.h"

namespace fuzzing {

inline const testing_support::TempDatabase& PeopleDatabase() {
    static const testing_support::TempDatabase Db(
        "CREATE TABLE people (Id INTEGER PRIMARY KEY, Name VARCHAR(30), City VARCHAR(30),"
        " \"First Name\" VARCHAR(30), Amount INTEGER, Born DATE, Notes MEMO);"
        "CREATE INDEX people_name ON people (Name, City);"
        "CREATE INDEX people_city ON people (City, Amount);"
        "INSERT INTO people VALUES (1, 'Smith', 'Paris', 'Anna', 120, '1980-02-01', 'n'),"
        " (2, 'Baker', 'Rome', 'Dan', 40, NULL, NULL), (3, 'O''Brien', 'Oslo', 'Ian', NULL,"
        " '1990-11-30', NULL);"
        "CREATE TABLE orders (OrderNo INTEGER PRIMARY KEY, Id INTEGER, City VARCHAR(30));"
        "CREATE INDEX orders_person ON orders (Id, OrderNo);"
        "CREATE INDEX orders_city ON orders (City, Id);"
        "INSERT INTO orders VALUES (10, 1, 'Paris'), (11, 2, 'Rome'), (12, 2, 'Oslo');");
    return Db;
}

}  // namespace fuzzing
