// MWS replies come from the network: the element reader, the paging token and the report readers
// must take any bytes without reading past them.
#include "Main/channels/AmazonMWSReportsClient.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    // The reader cuts what it returns out of its source: the two always add up.
    std::string source = input;
    const std::string content = CAmazonHttpClient::GetXmlElement(source, size % 2 ? "Error" : "ReportInfo");
    if (source.size() + content.size() > input.size())
        std::abort();

    CAmazonMWSClient::GetNextToken(input);
    std::vector<ReportRequestInfo> requests;
    CAmazonMWSReportsClient::ReadReportRequestInfos(input, requests);
    std::vector<ReportInfo> reports;
    CAmazonMWSReportsClient::ReadReportInfos(input, reports);
    // Each record was cut out of the reply: there cannot be more than it has bytes.
    if (requests.size() + reports.size() > input.size())
        std::abort();
    long count = 0;
    CAmazonMWSReportsClient::ReadCount(input, "GetReportCountResult", count);
    const std::time_t time = CAmazonHttpClient::ParseIsoTime(input);
    CAmazonHttpClient::FormatIsoTime(time);
    CAmazonHttpClient::UrlEncode(input);
    return 0;
}
