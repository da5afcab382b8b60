#include "twx2/twx2_budget.h"

#include "twx2/twx2_limits.h"
#include "twx_conv/exceptions.h"

void Twx2Budget::refuse(const std::string& where, std::uint64_t limit, const char* what)
{
    throw Twx2Exception(where + ": " + refusal(limit, what));
}

std::string Twx2Budget::refusal(std::uint64_t limit, const char* what)
{
    return "the files of the presentation hold more than " + std::to_string(limit) + " " + what;
}
