#pragma once
// Helpers for the document tests: python3 as an independent reference, fixture files, and
// sample snapshots.

#include "document/cavityRows.h"
#include "document/snapshot.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace orlenz::test {

// Runs python3 once for all `inputs`: `definitions` must define convert(data: bytes) -> bytes,
// which is called for each input in turn. Returns the outputs in the same order.
QList<QByteArray> convertWithPython(const char* definitions, const QList<QByteArray>& inputs);

// The bytes of a file in tests/fixtures/cavity.
QByteArray cavityFixture(const QString& name);

// Bytes from text like "80 03 5d".
QByteArray bytesFromHex(const char* hex);

// `count` records of the program's own kind: types, numbers and false in turn, at 1064 nm.
CavitySnapshot sampleSnapshot(int count);

// Records with formulas and tables: a first record with parameters (numbers and formulas, one
// named like a key of the records) and their comments, an entry of each kind holding a formula,
// and, as another writer's members, an empty table, a table of one entry and one of 1001 entries.
CavitySnapshot tableSnapshot();

// An edit of the rows with its name, for a table of edits.
using NamedEdit = std::pair<const char*, std::function<void()>>;
// Makes the edits in turn: after each, the rows' kept digest must be the digest of their snapshot
// as it reads now, and differ from the digest before the edit.
void expectEachEditChangesTheDigest(CavityRows& rows, const std::vector<NamedEdit>& edits);

} // namespace orlenz::test
