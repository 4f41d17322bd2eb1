#pragma once
// Answers a GET for a file held in memory, as download tools ask for one:
// the whole file, or the one byte range the Range header names (206), or 416
// when that range starts past the end. Several ranges get the whole file.
#include <httplib.h>

#include <string>

namespace pelorin::demo {

// Pieces a slow answer is sent in, and the longest wait between two. The
// demo's FLV files are about 3 KiB: small pieces give a download tool a
// dozen steps of progress. A slow answer holds one of the server's workers,
// so the wait is bounded.
inline constexpr std::size_t kSlowPiece = 256;
inline constexpr int kMaxSlowMs = 1000;

// With slowMs above 0 the body goes out in kSlowPiece pieces, slowMs
// milliseconds apart (at most kMaxSlowMs), so that a client can be stopped
// part-way; a client that goes away ends the answer at the next piece.
void SendFile(const httplib::Request& req, httplib::Response& res, std::string bytes,
              const char* type, int slowMs);

}  // namespace pelorin::demo
