"""Signs S3 requests with botocore's HmacV1Auth, as the reference the kit's signer is checked
against. Reads a JSON list of requests on stdin, writes a JSON list of
{"string_to_sign", "authorization"} on stdout."""
import json
import sys
from urllib.parse import urlsplit

from botocore.auth import HmacV1Auth
from botocore.awsrequest import AWSRequest
from botocore.credentials import Credentials


class FixedDateAuth(HmacV1Auth):
    """HmacV1Auth signs with the current time; the checks need the request's own date."""

    def __init__(self, credentials, date):
        super().__init__(credentials)
        self.date = date

    def _get_date(self):
        return self.date


def sign(case):
    credentials = Credentials(case["access"], case["secret"], case["token"])
    auth = FixedDateAuth(credentials, case["date"])
    url = "https://%s.%s/%s" % (case["bucket"], case["endpoint"], case["key"])
    request = AWSRequest(method=case["method"], url=url,
                         headers={"Content-Type": case["type"], "Content-MD5": case["md5"]})
    request.auth_path = "/%s/%s" % (case["bucket"], case["key"])
    auth.add_auth(request)
    headers = request.headers
    string_to_sign = auth.canonical_string(case["method"], urlsplit(url), headers,
                                           auth_path=request.auth_path)
    return {"string_to_sign": string_to_sign, "authorization": headers["Authorization"]}


json.dump([sign(case) for case in json.load(sys.stdin)], sys.stdout)
