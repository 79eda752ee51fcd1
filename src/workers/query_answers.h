// The query-answer decoders, one file per family of queries. Each adds its
// entries (answer key -> decoder) to the table that the query-answer thread
// builds once, at its start; a key belongs to one family only.
#pragma once

#include <optional>

#include "workers/answer_frame.h"

namespace ov {

void AddLocalAnswers(CAnswerTable& table);        // 1001, 1002, 6018, reference data
void AddMarketAnswers(CAnswerTable& table);       // depth market data
void AddAccountAnswers(CAnswerTable& table);      // account, investor, positions
void AddRateAnswers(CAnswerTable& table);         // rates, maximum volumes, exchange margin rates
void AddOrderAnswers(CAnswerTable& table);        // orders, trades, exec orders, quotes
void AddBankAnswers(CAnswerTable& table);         // bank, transfers, notices
void AddOptionAnswers(CAnswerTable& table);       // option interface
void AddCndAnswers(CAnswerTable& table);          // conditional-order interface
void AddXtrAnswers(CAnswerTable& table);          // Xtr interface
void AddExecOrderAnswers(CAnswerTable& table);    // exercise orders, order types
void AddXtrPositionAnswers(CAnswerTable& table);  // Xtr positions, match orders

// A hedge flag of an exchange margin rate query that picks one rate.
bool IsHedgeChoice(char requested);
// The hedge flag of a 6128 row as a query with the `requested` flag
// delivers it; nullopt when that query does not deliver the row.
std::optional<char> ExchangeMarginRateHedge(char requested, const CRow& row);

}  // namespace ov
