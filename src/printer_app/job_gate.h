// One thread per job. PAPPL 1.3.1 can start one job in two threads when
// jobs arrive together (a second check for pending jobs runs before the
// first job's thread has marked it processing); the second print would share
// the first's device and close it under it. Every job callback claims its
// job first: only the first thread prints it.
#pragma once

#include <pappl/pappl.h>

class job_claim {
public:
    // Claims the job. A second thread for a job that is being printed never
    // returns (it waits without holding anything, so that PAPPL does not
    // finish the job twice); one for a job already printed gets a claim
    // that is not `first`, and must return at once without printing.
    explicit job_claim(pappl_job_t* job);
    ~job_claim();
    job_claim(const job_claim&) = delete;
    job_claim& operator=(const job_claim&) = delete;

    bool first() const { return first_; }

private:
    int printer_ = 0;
    int job_ = 0;
    bool first_ = false;
};
