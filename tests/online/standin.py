#!/usr/bin/env python3
"""A stand-in for the vendor's web service, on the loopback, for the online services' tests.

Addresses have the form http://127.0.0.1:PORT/SESSION/OPTIONS/ENDPOINT. SESSION names the log
file the request is recorded in (LOGDIR/SESSION.log); OPTIONS is a comma list of fault modes and
settings ("ok" for none): 404, nobraces, split, nolength, zerolength, half, slow, redirect, chunked,
ver=VERSION (what newversionex.htm offers), patch=VERSION (what patchversion.htm offers),
patchfile=NAME, setupfile=NAME (files of FILESDIR served as the patch and as every setup),
feedback=TEXT (the feedback reply, "501" by default), slowstep=SECONDS (the pause between the
eight pieces of a slow body, 0.1 by default), trickle (the head sent one header line every 0.2 s,
150 lines in all, before a good reply: each wait is short, the whole reply takes 30 s).

Every request is one line of the log, tab-separated, each field escaped (\\t \\n \\r \\\\ \\0):
endpoint, the query's keys in order joined by ",", the Host header, the User-Agent, the raw query,
then one "key=value" field per query value, percent-decoded as UTF-8.
"""
import argparse
import http.server
import os
import sys
import threading
import time
import urllib.parse

ARGS = None
LOCK = threading.Lock()


def escape(text):
    return (text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")
            .replace("\r", "\\r").replace("\0", "\\0"))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        parts = self.path.split("?", 1)
        query = parts[1] if len(parts) > 1 else ""
        segments = parts[0].split("/", 3)
        if len(segments) < 4:
            return self.reply(404, b"not found")
        session, options, endpoint = segments[1], segments[2], "/" + segments[3]
        opts = {}
        for item in options.split(","):
            key, _, value = item.partition("=")
            opts[key] = urllib.parse.unquote(value) if value else True
        pairs = urllib.parse.parse_qsl(query, keep_blank_values=True, encoding="utf-8", errors="replace")
        fields = [endpoint, ",".join(k for k, _ in pairs), self.headers.get("Host", ""),
                  self.headers.get("User-Agent", ""), query] + [f"{k}={v}" for k, v in pairs]
        with LOCK:
            with open(os.path.join(ARGS.log_dir, session + ".log"), "a", encoding="utf-8") as log:
                log.write("\t".join(escape(f) for f in fields) + "\n")
        if "404" in opts:
            return self.reply(404, b"<html>missing</html>")
        if "redirect" in opts and not endpoint.startswith("/moved"):
            return self.reply(302, b"", [("Location", f"/{session}/ok/moved{endpoint}")])
        body = self.body_for(endpoint, opts)
        if body is None:
            return self.reply(404, b"<html>missing</html>")
        self.reply(200, body, opts=opts)

    def body_for(self, endpoint, opts):
        if endpoint in ("/install.php", "/online.php", "/update.php"):
            return b"ok" if "nobraces" in opts else b"<p>{\"result\":1}</p>{\"second\":2}"
        if endpoint == "/update/patchversion.htm":
            return ("version=" + opts.get("patch", "1.0.0.1") + "\r\n").encode()
        if endpoint == "/update/newversionex.htm":
            version = opts.get("ver", "4.0.0.1")
            notes = "新版本<b>修复</b>了若干问题\r\n第二行"
            return f"version=<#{version}#>\r\ninformation=<#{notes}#>\r\n".encode("utf-8")
        if endpoint == "/add.do":
            return opts.get("feedback", "501").encode()
        if endpoint == "/cd.cab":
            return b"[MobileHelper]\r\nName=Helper\r\nURL=http://127.0.0.1/helper.exe\r\n"
        if endpoint.startswith("/text/"):
            return urllib.parse.unquote(endpoint[6:]).encode("utf-8")
        if endpoint.startswith("/blob/"):
            size = int(endpoint[6:])
            return bytes((i * 7 + 3) & 0xFF for i in range(size))
        name = None
        if endpoint == "/update/patch.dll.cab":
            name = opts.get("patchfile", "patch-signed.dll")
        elif endpoint.endswith(".exe"):
            name = opts.get("setupfile", "setup-signed.exe")
        if name and ARGS.files_dir:
            path = os.path.join(ARGS.files_dir, os.path.basename(name))
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    return f.read()
        return None

    def reply(self, status, body, headers=(), opts=None):
        opts = opts or {}
        head = f"HTTP/1.1 {status} {'OK' if status == 200 else 'Other'}\r\n"
        head += "Content-Type: application/octet-stream\r\nConnection: close\r\n"
        for name, value in headers:
            head += f"{name}: {value}\r\n"
        if "chunked" in opts:
            head += "Transfer-Encoding: chunked\r\n\r\n"
            data = (f"{len(body):x}\r\n".encode() + body + b"\r\n0\r\n\r\n") if body else b"0\r\n\r\n"
            self.wfile.write(head.encode() + data)
            self.wfile.flush()
            self.close_connection = True
            return
        if "trickle" in opts:
            try:
                self.wfile.write(head.encode())
                for i in range(150):
                    self.wfile.write(f"X-Pad-{i}: x\r\n".encode())
                    self.wfile.flush()
                    time.sleep(0.2)
            except OSError:
                self.close_connection = True
                return
            head = ""
        if "zerolength" in opts:
            body = b""
        if "nolength" not in opts:
            head += f"Content-Length: {len(body)}\r\n"
        head += "\r\n"
        if "half" in opts:
            body = body[: len(body) // 2]
        if "split" in opts:
            self.wfile.write(head.encode())
            self.wfile.flush()
            time.sleep(0.2)
            self.wfile.write(body)
        elif "slow" in opts:
            self.wfile.write(head.encode())
            self.wfile.flush()
            step = max(1, len(body) // 8)
            for i in range(0, len(body), step):
                self.wfile.write(body[i:i + step])
                self.wfile.flush()
                time.sleep(float(opts.get("slowstep", "0.1")))
        else:
            self.wfile.write(head.encode() + body)
        self.wfile.flush()
        self.close_connection = True


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log-dir", required=True)
    parser.add_argument("--files-dir", default="")
    parser.add_argument("--detached", action="store_true", help="run until killed, not until stdin closes")
    ARGS = parser.parse_args()
    os.makedirs(ARGS.log_dir, exist_ok=True)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    temporary = ARGS.port_file + ".tmp"
    with open(temporary, "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(temporary, ARGS.port_file)
    if not ARGS.detached:
        # Ends with the test that started it: when its standard input closes.
        threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
