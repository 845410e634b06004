#pragma once

#include "base/json.h"
#include "store/data_file.h"

namespace tavix::store {

/// The record that the file holds; a default-made one when the file is missing or was set aside.
template <typename Record>
Result<Record> read_json(DataFile& file)
{
    Record record{};
    TRY(file.read([&](std::string_view text) -> Result<void> {
        record = TRY(json::from_text<Record>(text));
        return {};
    }));
    return record;
}

template <typename Record>
Result<void> write_json(DataFile& file, const Record& record)
{
    return file.write(json::to_text(record, json::Style::File));
}

} // namespace tavix::store
