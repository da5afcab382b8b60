#include "twx2/twx2_budget.h"

#include "twx2/twx2_limits.h"

void Twx2Budget::chargeDecoding(std::uint64_t work, const Twx2Budget& before, const std::string& where)
{
    const std::uint64_t used = decodeWork - before.decodeWork;
    if (work > fileDecodeWork || used > fileDecodeWork - work) {
        throw Twx2Exception(where + ": the file's pictures to decode take more than " + std::to_string(fileDecodeWork) +
                            " units of work");
    }
    decodeWork += work;
}

void Twx2Budget::refuse(const std::string& where, std::uint64_t limit, const char* what)
{
    std::string bound = refusal(limit, what);
    throw BudgetRefusal(where.empty() ? bound : where + ": " + bound, bound);
}

std::string Twx2Budget::refusal(std::uint64_t limit, const char* what)
{
    return "the files of the presentation hold more than " + std::to_string(limit) + " " + what;
}
