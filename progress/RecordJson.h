#pragma once
// The progress record's file form, read and written without a document tree: the record is
// parsed straight into its fields as the JSON streams past, and written straight into the
// text. The tree cost a few hundred small allocations per read and per write, which is what
// made every load, repair and save slow (most of all under the sanitizers, where each
// allocation records a stack trace).
#include <optional>
#include <string>
#include <string_view>

#include "progress/ProgressRecord.h"

class RecordJson {
public:
    /// Bits of the top-level keys a file holds, present whatever their values.
    enum Keys : unsigned {
        kHasAircraft = 1,
        kHasMaxValues = 2,
        kHasMoney = 4,
        kHasUnlocked = 8,
        kHasSelected = 16,
        kHasAll = 31
    };

    /// Compact JSON, keys in field order, integers only (the form ProgressRecord::toJson gives).
    static std::string write(const ProgressData& record);
    /// The strict parse of ProgressRecord::parse; *keys (when given) gets the top-level keys
    /// present. Of a key given twice the last counts, as in any JSON reader.
    static std::optional<ProgressData> read(std::string_view json, unsigned* keys = nullptr);
};
