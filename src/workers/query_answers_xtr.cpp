// Answers of the Xtr interface's queries, and the exchange margin rate.
#include "workers/query_answers.h"

namespace ov {

void AddXtrAnswers(CAnswerTable& /*table*/) {}

}  // namespace ov
