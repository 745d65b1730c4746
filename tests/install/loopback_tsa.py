#!/usr/bin/env python3
"""An RFC 3161 time-stamp server on loopback for the signing test.

Usage: loopback_tsa.py FOLDER
FOLDER holds tsa.cnf (openssl's [tsa] section naming its certificate, key and
serial file). Answers every POST of a time-stamp request with openssl's reply;
prints the port it listens on (127.0.0.1, chosen by the system), then serves
until ended.
"""
import http.server
import os
import subprocess
import sys

os.chdir(sys.argv[1])


class TimeStampHandler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        request = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        reply = subprocess.run(["openssl", "ts", "-reply", "-config", "tsa.cnf", "-queryfile", "/dev/stdin",
                                "-out", "/dev/stdout"], input=request, capture_output=True).stdout
        self.send_response(200 if reply else 500)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), TimeStampHandler)
print(server.server_address[1], flush=True)
server.serve_forever()
