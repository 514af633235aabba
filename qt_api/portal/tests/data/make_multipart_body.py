#!/usr/bin/env python3
"""Writes the multipart body a portal upload must send for the inputs the
request-body test uses, built here from the multipart/form-data rules, and
checks it with the standard library's MIME parser before writing it.

    python3 make_multipart_body.py > multipart_upload.bin
"""
import email.parser
import email.policy
import sys

BOUNDARY = "---------------------------1234567890123"
FILE_BYTES = b"PK\x03\x04zip-data\r\n--not-a-boundary"
CRLF = b"\r\n"


def field(name, value):
    return (b"--" + BOUNDARY.encode() + CRLF +
            b'Content-Disposition: form-data; name="' + name.encode() + b'"' + CRLF + CRLF +
            value.encode() + CRLF)


body = field("f", "json") + field("title", "A") + field("token", "TKN")
body += (b"--" + BOUNDARY.encode() + CRLF +
         b'Content-Disposition: form-data; name="file"; filename="data.zip"' + CRLF +
         b"Content-Type: application/zip" + CRLF + CRLF)
body += FILE_BYTES + CRLF
body += b"--" + BOUNDARY.encode() + b"--" + CRLF

message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
    b"Content-Type: multipart/form-data; boundary=" + BOUNDARY.encode() + CRLF + CRLF + body)
parts = [(p.get_param("name", header="content-disposition"), p.get_filename(), p.get_content_type(),
          p.get_payload(decode=True)) for p in message.iter_parts()]
assert [p[0] for p in parts] == ["f", "title", "token", "file"], parts
assert parts[0][3] == b"json" and parts[2][3] == b"TKN"
assert parts[3][1] == "data.zip" and parts[3][2] == "application/zip"
assert parts[3][3] == FILE_BYTES, parts[3][3]
sys.stdout.buffer.write(body)
