#pragma once

// A run's record as text, exactly: the page's program writes it when a run ends and the house's
// program reads it back to render the worksheet, so that the renderings need not stand in the
// program that asks the first question.

#include <optional>
#include <string>
#include <string_view>

#include "estimator/worksheet_record.h"

namespace brisalven {

// Lower-case hexadecimal only: the model's values and the answers' values as the bits of each
// Single, each answer and refused line by its entry's place in Entries, every text as its bytes
// after its length, then the end.
std::string runRecordText(const RunRecord& record);

// The record runRecordText wrote; nothing for a text it did not write. The answers' keys and
// prompts are the questionnaire's own, by their entries.
std::optional<RunRecord> runRecordOfText(std::string_view text);

}  // namespace brisalven
