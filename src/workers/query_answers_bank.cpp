// Answers of the bank, transfer and notice queries.
#include "workers/query_answers.h"

namespace ov {

void AddBankAnswers(CAnswerTable& /*table*/) {}

}  // namespace ov
