#include "twx2/twx2_budget.h"

void Twx2Budget::refuse(const std::string& where, std::uint64_t limit, const char* what)
{
    std::string bound = refusal(limit, what);
    throw BudgetRefusal(where.empty() ? bound : where + ": " + bound, bound);
}

std::string Twx2Budget::refusal(std::uint64_t limit, const char* what)
{
    return "the files of the presentation hold more than " + std::to_string(limit) + " " + what;
}
